#include "equipe/telas/com_quem.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace com_quem_detalhe {

using equipe_page_privado::nomear;
using equipe_page_privado::textoDe;
using nlohmann::json;

constexpr const char* kPessoal = "pessoal";
constexpr int kLargura = 520;
constexpr int kAlturaDaLista = 520; // the dialog stays within 680 with its head and buttons

void instalarEstilo() {
  static bool feito = false;
  if (feito) return;
  feito = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  ".com-quem-cartao { border-radius: 10px; padding: 8px; }"
                                  ".com-quem-cartao:checked { border: 2px solid @theme_selected_bg_color;"
                                  " background-image: none; background-color: alpha(@theme_selected_bg_color, 0.12); }"
                                  ".com-quem-erro { color: @error_color; }"
                                  ".com-quem-ficha { border-radius: 14px; padding: 2px 8px; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

std::string idDaPessoa(const json& p) {
  std::string id = textoDe(p, "id");
  return id.empty() ? textoDe(p, "user_id") : id;
}

bool emailValido(const std::string& email) {
  static const std::regex padrao(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
  return std::regex_match(email, padrao);
}

// The chooser's state while its dialog is open; the dialog owns it.
struct Seletor : std::enable_shared_from_this<Seletor> {
  bool soEquipe = false;
  std::vector<ResumoEquipe> equipes;
  std::string eu;
  std::optional<std::string> escolhida;
  std::vector<std::string> marcadas; // in ticking order
  std::vector<json> conhecidos;
  std::map<std::string, std::vector<json>> membros;
  std::vector<std::string> carregando; // teams whose members are on their way
  std::vector<std::string> emails;
  std::optional<std::string> erro;
  std::optional<DestinoDoCompartilhar> resultado;

  GtkWidget* dialogo = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* campo = nullptr; // kept across redraws, so typing survives them
  GtkWidget* confirmar = nullptr;
  guint redesenho = 0;
  // The controls of the last drawing by key, to give the focus back after a redraw.
  std::map<std::string, GtkWidget*> controles;

  ~Seletor() {
    if (redesenho) g_source_remove(redesenho);
    if (campo) g_object_unref(campo);
  }

  bool aberto() const { return dialogo != nullptr; }
  int noPessoal() const { return static_cast<int>(marcadas.size() + emails.size()) + 1; }
  bool cheio() const { return noPessoal() > 3; }

  static std::string chaveDe(const std::string& equipe, const char* modo) { return "eq:" + equipe + ":" + modo; }
  static std::optional<std::string> equipeDaChave(const std::string& chave) {
    if (!chave.starts_with("eq:")) return std::nullopt;
    const auto fim = chave.rfind(':');
    if (fim <= 3) return std::nullopt;
    return chave.substr(3, fim - 3);
  }
  bool escolhendoMembros() const { return escolhida && escolhida->ends_with(":escolher"); }

  const ResumoEquipe* equipe(const std::string& id) const {
    for (const auto& e : equipes)
      if (e.id == id) return &e;
    return nullptr;
  }

  // ---- changes ----
  void escolher(const std::string& chave) {
    if (escolhida != chave) marcadas.clear();
    escolhida = chave;
    erro.reset();
    if (escolhendoMembros()) {
      const std::string id = *equipeDaChave(chave);
      if (!membros.contains(id) && std::find(carregando.begin(), carregando.end(), id) == carregando.end()) {
        carregando.push_back(id);
        base::disparar(carregarMembros(shared_from_this(), id), "membros da equipe");
      }
    }
    redesenhar();
  }

  void marcar(const std::string& id, bool marcada) {
    std::erase(marcadas, id);
    if (marcada) marcadas.push_back(id);
    erro.reset();
    redesenhar();
  }

  void adicionarEmail() {
    const std::string email = base::minusculas(base::aparar(gtk::textoDoCampo(campo)));
    const bool listado = std::find(emails.begin(), emails.end(), email) != emails.end();
    if (!emailValido(email)) {
      erro = t("Informe um e-mail válido.");
    } else if (listado || noPessoal() < pessoasNoCompartilhadoPessoal) {
      // An address already listed takes no new place, even in a full group.
      if (!listado) emails.push_back(email);
      gtk_entry_set_text(GTK_ENTRY(campo), "");
      erro.reset();
    } else {
      erro = t("Uma conversa compartilhada tem até 4 pessoas.");
    }
    redesenhar();
  }

  void tirarEmail(const std::string& email) {
    std::erase(emails, email);
    redesenhar();
  }

  // True when the dialog may close with the choice made.
  bool confirmarEscolha() {
    if (!escolhida) return false;
    DestinoDoCompartilhar d;
    if (*escolhida == kPessoal) {
      d.pessoas = marcadas;
      d.emails = emails;
      resultado = std::move(d);
      return true;
    }
    const std::string id = equipeDaChave(*escolhida).value_or("");
    if (escolhendoMembros() && marcadas.empty()) {
      erro = t("Escolha pelo menos uma pessoa da equipe.");
      redesenhar();
      return false;
    }
    // The team list follows the team state; a team gone meanwhile is gone here too.
    const ResumoEquipe* e = nullptr;
    for (const auto& atual : EquipeEstado::instance().equipes())
      if (atual.id == id) e = &atual;
    if (!e) {
      equipes = EquipeEstado::instance().equipes();
      escolhida.reset();
      marcadas.clear();
      erro = t("Essa equipe não está mais disponível.");
      redesenhar();
      return false;
    }
    d.equipeId = e->id;
    d.equipeNome = e->nome;
    if (escolhendoMembros()) d.membros = marcadas;
    resultado = std::move(d);
    return true;
  }

  static base::Tarefa<void> carregarMembros(std::shared_ptr<Seletor> s, std::string equipe) {
    try {
      auto leitura = membrosDaEquipe(equipe);
      auto lista = co_await std::move(leitura);
      std::erase(s->carregando, equipe);
      if (!s->aberto()) co_return;
      s->membros[equipe] = std::move(lista);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      std::erase(s->carregando, equipe);
      if (!s->aberto()) co_return;
      if (s->escolhida == chaveDe(equipe, "escolher")) s->erro = textoDoErroDaEquipe(std::current_exception());
    }
    s->redesenhar();
  }

  static base::Tarefa<void> carregarConhecidos(std::shared_ptr<Seletor> s) {
    try {
      auto pedido = EquipeApi::pedir("GET", "/conhecidos");
      const auto resposta = co_await std::move(pedido);
      if (!s->aberto()) co_return;
      s->conhecidos.clear();
      if (auto it = resposta.find("data"); it != resposta.end() && it->is_array())
        for (const auto& p : *it)
          if (p.is_object()) s->conhecidos.push_back(p);
      s->redesenhar();
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      // Known people are a convenience: without them e-mails still work.
    }
  }

  // ---- drawing ----
  // Redraws on the next turn of the loop: a control may change the state
  // from inside its own signal, and the old controls must outlive it.
  void redesenhar() {
    if (redesenho || !aberto()) return;
    redesenho = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer p) -> gboolean {
          auto* s = static_cast<Seletor*>(p);
          s->redesenho = 0;
          s->desenhar();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }

  GtkWidget* cartao(const std::string& chave, const char* icone, const std::string& titulo,
                    const std::string& subtitulo) {
    GtkWidget* b = gtk_toggle_button_new();
    nomear(b, "com-quem-" + chave, titulo);
    controles[gtk_widget_get_name(b)] = b;
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "com-quem-cartao");
    const bool marcado = escolhida == chave;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), marcado);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE,
                       FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* t1 = gtk_label_new(nullptr);
    char* negrito = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
    gtk_label_set_markup(GTK_LABEL(t1), negrito);
    g_free(negrito);
    gtk_label_set_xalign(GTK_LABEL(t1), 0);
    gtk_label_set_ellipsize(GTK_LABEL(t1), PANGO_ELLIPSIZE_END);
    GtkWidget* t2 = gtk_label_new(subtitulo.c_str());
    gtk_label_set_xalign(GTK_LABEL(t2), 0);
    gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
    classeDaEquipe(t2, "equipe-mudo");
    gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    GtkWidget* radio =
        gtk_image_new_from_icon_name(marcado ? "radio-checked-symbolic" : "radio-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_box_pack_end(GTK_BOX(linha), radio, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    atk_object_set_description(gtk_widget_get_accessible(b), subtitulo.c_str());
    auto fraco = weak_from_this();
    gtk::aoClicar(b, [fraco, chave] {
      if (auto s = fraco.lock()) s->escolher(chave);
    });
    return b;
  }

  GtkWidget* pessoa(const json& p, const std::string& id, bool habilitada) {
    const std::string nome = textoDe(p, "nome");
    GtkWidget* b = gtk_check_button_new();
    nomear(b, "com-quem-pessoa-" + id, nome);
    controles[gtk_widget_get_name(b)] = b;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b),
                                 std::find(marcadas.begin(), marcadas.end(), id) != marcadas.end());
    gtk_widget_set_sensitive(b, habilitada);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    OpcoesDaFoto o;
    o.nome = nome;
    o.foto = textoDe(p, "foto");
    o.semente = id;
    o.tamanho = 30;
    o.online = p.value("online", false) == true;
    gtk_box_pack_start(GTK_BOX(linha), FotoDaPessoa(o), FALSE, FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(nome.c_str());
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    gtk_widget_set_margin_start(b, 24);
    auto fraco = weak_from_this();
    gtk::aoClicar(b, [fraco, id, b] {
      if (auto s = fraco.lock()) s->marcar(id, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)));
    });
    return b;
  }

  void partePessoal(GtkWidget* lista) {
    const bool cheia = cheio();
    for (const auto& p : conhecidos) {
      const std::string id = idDaPessoa(p);
      if (id.empty() || id == eu) continue;
      const bool marcada = std::find(marcadas.begin(), marcadas.end(), id) != marcadas.end();
      gtk_box_pack_start(GTK_BOX(lista), pessoa(p, id, marcada || !cheia), FALSE, FALSE, 0);
    }
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_margin_start(linha, 24);
    if (GtkWidget* antes = gtk_widget_get_parent(campo)) gtk_container_remove(GTK_CONTAINER(antes), campo);
    gtk_widget_set_sensitive(campo, !cheia);
    gtk_box_pack_start(GTK_BOX(linha), campo, TRUE, TRUE, 0);
    GtkWidget* mais = gtk_button_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON);
    nomear(mais, "com-quem-email-mais", t("Convidar"));
    controles[gtk_widget_get_name(mais)] = mais;
    gtk_widget_set_tooltip_text(mais, t("Convidar"));
    gtk_widget_set_sensitive(mais, !cheia);
    auto fraco = weak_from_this();
    gtk::aoClicar(mais, [fraco] {
      if (auto s = fraco.lock()) s->adicionarEmail();
    });
    gtk_box_pack_start(GTK_BOX(linha), mais, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);

    if (!emails.empty()) {
      GtkWidget* fichas = gtk_flow_box_new();
      gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fichas), GTK_SELECTION_NONE);
      gtk_widget_set_margin_start(fichas, 24);
      for (const auto& email : emails) {
        GtkWidget* f = gtk_button_new();
        const std::string rotulo = email;
        nomear(f, "com-quem-ficha-" + email, rotulo);
        controles[gtk_widget_get_name(f)] = f;
        gtk_widget_set_tooltip_text(f, t("Remover"));
        gtk_style_context_add_class(gtk_widget_get_style_context(f), "com-quem-ficha");
        GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("mail-unread-symbolic", GTK_ICON_SIZE_MENU),
                           FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(email.c_str()), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU),
                           FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(f), dentro);
        gtk::aoClicar(f, [fraco, email] {
          if (auto s = fraco.lock()) s->tirarEmail(email);
        });
        gtk_flow_box_insert(GTK_FLOW_BOX(fichas), f, -1);
      }
      gtk_box_pack_start(GTK_BOX(lista), fichas, FALSE, FALSE, 0);
    }

    const std::string conta = std::string(t("Pessoas")) + ": " + std::to_string(noPessoal()) + "/" +
                              std::to_string(pessoasNoCompartilhadoPessoal) + " · " +
                              t("Depois dá para copiar um link de convite em Pessoas.");
    GtkWidget* contador = gtk_label_new(conta.c_str());
    gtk_widget_set_name(contador, "com-quem-contador");
    gtk_label_set_xalign(GTK_LABEL(contador), 0);
    gtk_label_set_line_wrap(GTK_LABEL(contador), TRUE);
    gtk_widget_set_margin_start(contador, 24);
    classeDaEquipe(contador, "equipe-mudo");
    gtk_box_pack_start(GTK_BOX(lista), contador, FALSE, FALSE, 0);
  }

  void parteDosMembros(GtkWidget* lista, const std::string& equipe) {
    auto it = membros.find(equipe);
    if (it == membros.end()) {
      if (std::find(carregando.begin(), carregando.end(), equipe) == carregando.end()) return;
      GtkWidget* girando = gtk_spinner_new();
      gtk_widget_set_name(girando, "com-quem-carregando");
      gtk_spinner_start(GTK_SPINNER(girando));
      gtk_widget_set_halign(girando, GTK_ALIGN_START);
      gtk_widget_set_margin_start(girando, 24);
      gtk_box_pack_start(GTK_BOX(lista), girando, FALSE, FALSE, 0);
      return;
    }
    for (const auto& m : it->second) {
      const std::string id = textoDe(m, "user_id");
      if (id.empty() || id == eu) continue;
      gtk_box_pack_start(GTK_BOX(lista), pessoa(m, id, true), FALSE, FALSE, 0);
    }
  }

  void desenhar() {
    if (!aberto()) return;
    // The redraw replaces the controls: the focus goes back to the one of the same key.
    std::string focado;
    if (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(dialogo)); f && gtk_widget_is_ancestor(f, corpo))
      focado = gtk_widget_get_name(f);
    if (GtkWidget* antes = gtk_widget_get_parent(campo)) gtk_container_remove(GTK_CONTAINER(antes), campo);
    gtk::esvaziar(corpo);
    controles.clear();
    controles[gtk_widget_get_name(campo)] = campo;
    for (const auto& e : equipes) {
      const std::string todos = chaveDe(e.id, "todos");
      const std::string escolher = chaveDe(e.id, "escolher");
      gtk_box_pack_start(GTK_BOX(corpo),
                         cartao(todos, "system-users-symbolic", std::string(t("Toda a equipe")) + " " + e.nome,
                                std::to_string(e.membros) + " " + t("pessoas")),
                         FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(corpo),
                         cartao(escolher, "contact-new-symbolic", std::string(t("Pessoas de")) + " " + e.nome,
                                t("Só quem você marcar vê a conversa")),
                         FALSE, FALSE, 0);
      if (escolhida == escolher) parteDosMembros(corpo, e.id);
    }
    if (!soEquipe) {
      gtk_box_pack_start(GTK_BOX(corpo),
                         cartao(kPessoal, "avatar-default-symbolic", t("Só algumas pessoas"),
                                t("Até 4 pessoas no total. Gente de fora entra por convite.")),
                         FALSE, FALSE, 0);
      if (escolhida == kPessoal) partePessoal(corpo);
    }
    if (erro) {
      GtkWidget* e = gtk_label_new(erro->c_str());
      gtk_widget_set_name(e, "com-quem-erro");
      gtk_label_set_xalign(GTK_LABEL(e), 0);
      gtk_label_set_line_wrap(GTK_LABEL(e), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(e), "com-quem-erro");
      gtk_box_pack_start(GTK_BOX(corpo), e, FALSE, FALSE, 0);
    }
    gtk_widget_set_sensitive(confirmar, escolhida.has_value());
    gtk_widget_show_all(corpo);
    if (!focado.empty()) {
      if (auto it = controles.find(focado); it != controles.end()) gtk_widget_grab_focus(it->second);
    }
  }
};

} // namespace com_quem_detalhe

namespace cqd = com_quem_detalhe;

base::Tarefa<std::optional<DestinoDoCompartilhar>> escolherComQuem(GtkWidget* contexto, bool preferirEquipe,
                                                                   bool soEquipe) {
  cqd::instalarEstilo();
  const std::string titulo = soEquipe ? t("Levar para qual equipe?") : t("Compartilhar com quem?");
  GtkWidget* d = DialogoDaEquipe(contexto, "com-quem", "system-users-symbolic", titulo, cqd::kLargura);
  if (!d) co_return std::nullopt;
  auto s = std::make_shared<cqd::Seletor>();
  s->soEquipe = soEquipe;
  s->equipes = EquipeEstado::instance().equipes();
  s->eu = EquipeEstado::instance().contaAtual();
  if (!soEquipe && (!preferirEquipe || s->equipes.empty())) s->escolhida = cqd::kPessoal;
  else if (!s->equipes.empty()) s->escolhida = cqd::Seletor::chaveDe(s->equipes.front().id, "todos");
  s->dialogo = d;
  g_object_set_data_full(G_OBJECT(d), "zerezi-com-quem", new std::shared_ptr<cqd::Seletor>(s),
                         +[](gpointer p) { delete static_cast<std::shared_ptr<cqd::Seletor>*>(p); });
  g_signal_connect(d, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     static_cast<cqd::Seletor*>(p)->dialogo = nullptr;
                   }),
                   s.get());

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* explica =
      gtk_label_new(t("Quem entra vê o que já foi conversado e pode pedir à IA junto. Cada pedido usa o limite de quem pediu."));
  gtk_widget_set_name(explica, "com-quem-explicacao");
  gtk_label_set_xalign(GTK_LABEL(explica), 0);
  gtk_label_set_line_wrap(GTK_LABEL(explica), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(explica), 60);
  classeDaEquipe(explica, "equipe-mudo");
  gtk_box_pack_start(GTK_BOX(area), explica, FALSE, FALSE, 0);

  s->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(s->corpo, "com-quem-opcoes");
  GtkWidget* rolagem = equipe_page_privado::rolagemNatural(s->corpo, GTK_ORIENTATION_VERTICAL);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), cqd::kAlturaDaLista);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  s->campo = gtk_entry_new();
  g_object_ref_sink(s->campo);
  cqd::nomear(s->campo, "com-quem-email", t("E-mail de alguém de fora"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(s->campo), t("E-mail de alguém de fora"));
  gtk_entry_set_input_purpose(GTK_ENTRY(s->campo), GTK_INPUT_PURPOSE_EMAIL);
  g_signal_connect(s->campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer p) {
                     static_cast<cqd::Seletor*>(p)->adicionarEmail();
                   }),
                   s.get());

  s->confirmar = botoesDoDialogoDaEquipe(d, soEquipe ? t("Levar") : t("Compartilhar"), "com-quem-confirmar");
  // The dialog closes on "Compartilhar" only with a valid choice; otherwise
  // the error shows and the response goes no further.
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dialogo, int resposta, gpointer p) {
                     if (resposta != GTK_RESPONSE_ACCEPT) return;
                     if (!static_cast<cqd::Seletor*>(p)->confirmarEscolha())
                       g_signal_stop_emission_by_name(dialogo, "response");
                   }),
                   s.get());
  s->desenhar();
  gtk_widget_show_all(d);
  if (!soEquipe) base::disparar(cqd::Seletor::carregarConhecidos(s), "pessoas conhecidas");

  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return s->resultado;
}

} // namespace zerezi
