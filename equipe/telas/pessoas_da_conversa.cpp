#include "equipe/telas/pessoas_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/acoes_da_conversa.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/janela_modal_da_equipe.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace pessoas_da_conversa_detalhe {

using equipe_page_privado::nomear;
using equipe_page_privado::textoDe;
using nlohmann::json;

constexpr const char* kChave = "zerezi-pessoas-da-conversa";

std::vector<json> objetos(const json& m, const char* chave) {
  std::vector<json> r;
  auto it = m.is_object() ? m.find(chave) : m.end();
  if (it != m.end() && it->is_array())
    for (const auto& x : *it)
      if (x.is_object()) r.push_back(x);
  return r;
}

bool verdadeiro(const json& m, const char* chave) {
  auto it = m.is_object() ? m.find(chave) : m.end();
  return it != m.end() && it->is_boolean() && it->get<bool>();
}

std::int64_t inteiro(const json& m, const char* chave) {
  auto it = m.is_object() ? m.find(chave) : m.end();
  if (it == m.end() || !it->is_number()) return 0;
  return it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
}

GtkWidget* rotulo(const std::string& texto, bool mudo = false, int linhas = 1) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (linhas > 1) {
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_lines(GTK_LABEL(l), linhas);
  }
  if (mudo) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* botaoComSubtitulo(const std::string& chave, const char* icone, const std::string& titulo,
                             const std::string& subtitulo) {
  GtkWidget* b = gtk_button_new();
  nomear(b, chave, titulo);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE, FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_box_pack_start(GTK_BOX(coluna), rotulo(titulo), FALSE, FALSE, 0);
  if (!subtitulo.empty()) gtk_box_pack_start(GTK_BOX(coluna), rotulo(subtitulo, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  return b;
}

// A small modal window over `contexto`'s window; Escape closes it.
GtkWidget* dialogoSobre(GtkWidget* contexto, const std::string& titulo, const char* nome, std::function<void()> aoFechar) {
  GtkWidget* janela = janelaModalDaEquipe(contexto, nome, std::move(aoFechar));
  nomear(janela, nome, titulo);
  gtk_window_set_title(GTK_WINDOW(janela), titulo.c_str());
  gtk_window_set_position(GTK_WINDOW(janela), GTK_WIN_POS_CENTER_ON_PARENT);
  return janela;
}

GtkWidget* fileiraDeBotoes(GtkWidget* coluna) {
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  gtk_box_pack_end(GTK_BOX(coluna), botoes, FALSE, FALSE, 0);
  return botoes;
}

GtkWidget* botaoDoDialogo(GtkWidget* botoes, const std::string& texto, const char* chave, bool principal) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  nomear(b, chave, texto);
  if (principal) gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  gtk_box_pack_start(GTK_BOX(botoes), b, FALSE, FALSE, 0);
  return b;
}

// The candidates picker: ids in ticking order (several), or the one tapped; none when cancelled.
base::Tarefa<std::optional<std::vector<std::string>>> escolher(GtkWidget* contexto, std::string titulo,
                                                                std::vector<json> candidatos, bool varios,
                                                                std::int64_t limite) {
  using Ids = std::vector<std::string>;
  auto resultado = std::make_shared<std::optional<Ids>>();
  auto marcados = std::make_shared<Ids>();
  largura::EsperaDoFechamento espera;
  GtkWidget* janela = dialogoSobre(contexto, titulo, "pessoas-escolher", espera.aviso());
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  GtkWidget* cabeca = rotulo(titulo);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "heading");
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_size_request(lista, 380, -1);
  auto caixas = std::make_shared<std::vector<std::pair<std::string, GtkWidget*>>>();
  // With a limit, an unticked row is off once the limit is reached.
  auto ajustar = [caixas, marcados, limite] {
    for (auto& [id, w] : *caixas) {
      const bool marcado = std::find(marcados->begin(), marcados->end(), id) != marcados->end();
      gtk_widget_set_sensitive(w, marcado || limite <= 0 || std::int64_t(marcados->size()) < limite);
    }
  };
  for (const auto& c : candidatos) {
    const std::string id = idDaPessoaDaSala(c);
    const std::string nome = textoDe(c, "nome");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(linha), FotoDaPessoaDaSala(c, 32), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo(nome), TRUE, TRUE, 0);
    GtkWidget* w = varios ? gtk_check_button_new() : gtk_button_new();
    nomear(w, "pessoas-escolher-" + id, nome);
    if (!varios) gtk_button_set_relief(GTK_BUTTON(w), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(w), linha);
    if (varios) {
      caixas->emplace_back(id, w);
      gtk::aoClicar(w, [w, id, marcados, ajustar] {
        std::erase(*marcados, id);
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w))) marcados->push_back(id);
        ajustar();
      });
    } else {
      gtk::aoClicar(w, [janela, id, resultado] {
        *resultado = Ids{id};
        gtk_widget_destroy(janela);
      });
    }
    gtk_box_pack_start(GTK_BOX(lista), w, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = equipe_page_privado::rolagemNatural(lista, GTK_ORIENTATION_VERTICAL);
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, TRUE, TRUE, 0);
  GtkWidget* botoes = fileiraDeBotoes(coluna);
  gtk::aoClicar(botaoDoDialogo(botoes, t("Cancelar"), "pessoas-escolher-cancelar", false),
                [janela] { gtk_widget_destroy(janela); });
  if (varios)
    gtk::aoClicar(botaoDoDialogo(botoes, t("Adicionar"), "pessoas-escolher-ok", true), [janela, resultado, marcados] {
      *resultado = *marcados;
      gtk_widget_destroy(janela);
    });
  gtk_container_add(GTK_CONTAINER(janela), coluna);
  gtk_window_set_default_size(GTK_WINDOW(janela), 420, 480);
  gtk_widget_show_all(janela);
  co_await espera;
  co_return std::move(*resultado);
}

// The e-mail of someone from outside, as typed; none when cancelled.
base::Tarefa<std::optional<std::string>> pedirEmail(GtkWidget* contexto) {
  auto resultado = std::make_shared<std::optional<std::string>>();
  largura::EsperaDoFechamento espera;
  GtkWidget* janela = dialogoSobre(contexto, t("Convidar por e-mail"), "pessoas-convidar-dialogo", espera.aviso());
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  GtkWidget* cabeca = rotulo(t("Convidar por e-mail"));
  gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "heading");
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  GtkWidget* campo = gtk_entry_new();
  nomear(campo, "pessoas-email", t("E-mail da pessoa"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), t("E-mail da pessoa"));
  gtk_entry_set_input_purpose(GTK_ENTRY(campo), GTK_INPUT_PURPOSE_EMAIL);
  gtk_widget_set_size_request(campo, 320, -1);
  gtk_box_pack_start(GTK_BOX(coluna), campo, FALSE, FALSE, 0);
  auto confirmar = [janela, campo, resultado] {
    *resultado = std::string(gtk_entry_get_text(GTK_ENTRY(campo)));
    gtk_widget_destroy(janela);
  };
  g_signal_connect_data(campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
                          (*static_cast<std::function<void()>*>(d))();
                        }),
                        new std::function<void()>(confirmar),
                        +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                        GConnectFlags(0));
  GtkWidget* botoes = fileiraDeBotoes(coluna);
  gtk::aoClicar(botaoDoDialogo(botoes, t("Cancelar"), "pessoas-email-cancelar", false),
                [janela] { gtk_widget_destroy(janela); });
  gtk::aoClicar(botaoDoDialogo(botoes, t("Convidar"), "pessoas-email-convidar", true), confirmar);
  gtk_container_add(GTK_CONTAINER(janela), coluna);
  gtk_widget_show_all(janela);
  gtk_widget_grab_focus(campo);
  co_await espera;
  co_return std::move(*resultado);
}

} // namespace pessoas_da_conversa_detalhe

namespace pcd = pessoas_da_conversa_detalhe;
using nlohmann::json;

std::string idDaPessoaDaSala(const json& pessoa) {
  std::string id = pcd::textoDe(pessoa, "id");
  return id.empty() ? pcd::textoDe(pessoa, "user_id") : id;
}

GtkWidget* FotoDaPessoaDaSala(const json& pessoa, double tamanho) {
  OpcoesDaFoto o;
  o.nome = pcd::textoDe(pessoa, "nome");
  o.foto = pcd::textoDe(pessoa, "foto");
  o.semente = idDaPessoaDaSala(pessoa);
  o.tamanho = tamanho;
  o.online = pcd::verdadeiro(pessoa, "online");
  return FotoDaPessoa(o);
}

std::string papelNaConversa(const json& pessoa) {
  std::vector<std::string> partes;
  if (pcd::textoDe(pessoa, "papel_conversa") == "dono") partes.push_back(t("Dono da conversa"));
  const std::string equipe = pcd::textoDe(pessoa, "papel_equipe");
  if (equipe == "dono") partes.push_back(t("Dono da equipe"));
  else if (equipe == "admin") partes.push_back(t("Admin da equipe"));
  if (partes.empty()) partes.push_back(t("Membro"));
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : " · ") + p;
  return r;
}

PessoasDaConversa::PessoasDaConversa(std::string sala, json mapa)
    : sala_(std::move(sala)), mapa_(mapa.is_object() ? std::move(mapa) : json::object()) {
  _contaDaTela = EquipeEstado::instance().contaAtual();
  _geracaoDaTela = ChatCompartilhado::instance().geracaoDaConta();
  // Until the service answers, the people the caller already knows.
  dados_ = {{"pessoas", json::array()}, {"convites", json::array()}};
  for (const auto& p : pcd::objetos(mapa_, "pessoas")) {
    json x = p;
    if (!x.contains("id")) x["id"] = idDaPessoaDaSala(p);
    dados_["pessoas"].push_back(std::move(x));
  }
}

PessoasDaConversa::~PessoasDaConversa() = default;

PessoasDaConversa* PessoasDaConversa::de(GtkWidget* janela) {
  if (!janela) return nullptr;
  auto* dono = static_cast<std::shared_ptr<PessoasDaConversa>*>(g_object_get_data(G_OBJECT(janela), pcd::kChave));
  return dono ? dono->get() : nullptr;
}

bool PessoasDaConversa::pessoal() const { return pcd::verdadeiro(dados_, "pessoal"); }
std::string PessoasDaConversa::tipo() const {
  const std::string t = pcd::textoDe(dados_, "tipo");
  return t.empty() ? pcd::textoDe(mapa_, "tipo") : t;
}
bool PessoasDaConversa::podeGerenciar() const { return pcd::verdadeiro(dados_, "pode_gerenciar"); }
std::int64_t PessoasDaConversa::_limite() const { return pcd::inteiro(dados_, "limite"); }
std::int64_t PessoasDaConversa::_cabem() const {
  if (!pessoal()) return 999;
  return _limite() - std::int64_t(pcd::objetos(dados_, "pessoas").size()) -
         std::int64_t(pcd::objetos(dados_, "convites").size());
}

json PessoasDaConversa::mapaParaAcoes() const {
  json r = mapa_;
  if (dados_.is_object())
    for (const auto& [k, v] : dados_.items()) r[k] = v;
  r["id"] = sala_;
  return r;
}

std::shared_ptr<PessoasDaConversa> PessoasDaConversa::montar(std::string sala, json mapa, bool pagina) {
  auto estado = std::make_shared<PessoasDaConversa>(std::move(sala), std::move(mapa));
  estado->pagina_ = pagina;
  estado->girando_ = gtk_spinner_new();
  pcd::nomear(estado->girando_, "pessoas-ocupada", t("Salvando…"));
  gtk_widget_set_no_show_all(estado->girando_, TRUE);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 14);
  estado->lista_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(estado->lista_, "pessoas-lista");
  gtk_box_pack_start(GTK_BOX(corpo), equipe_page_privado::rolagemNatural(estado->lista_, GTK_ORIENTATION_VERTICAL),
                     TRUE, TRUE, 0);
  // Notices of the screen show over it when the window has no strip of its own.
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), corpo);

  GtkWidget* raiz = nullptr;
  if (pagina) {
    raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(topo), 8);
    GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "pessoas-voltar", t("Voltar"));
    gtk_button_set_relief(GTK_BUTTON(voltar), GTK_RELIEF_NONE);
    std::weak_ptr<PessoasDaConversa> fraco = estado;
    gtk::aoClicar(voltar, [fraco] {
      if (auto e = fraco.lock()) e->fechar();
    });
    gtk_box_pack_start(GTK_BOX(topo), voltar, FALSE, FALSE, 0);
    GtkWidget* titulo = pcd::rotulo(t("Pessoas da conversa"));
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "title");
    gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(topo), estado->girando_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz), sobre, TRUE, TRUE, 0);
  } else {
    raiz = janelaModalDaEquipe(nullptr, "pessoas-da-conversa", {});
    gtk_window_set_default_size(GTK_WINDOW(raiz), 480, 640);
    GdkGeometry g{};
    g.max_width = 480;
    g.max_height = 640;
    gtk_window_set_geometry_hints(GTK_WINDOW(raiz), nullptr, &g, GDK_HINT_MAX_SIZE);
    // The busy indicator sits in the title bar, beside the close button.
    GtkWidget* barra = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(barra), t("Pessoas da conversa"));
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(barra), TRUE);
    gtk_header_bar_pack_end(GTK_HEADER_BAR(barra), estado->girando_);
    gtk_window_set_titlebar(GTK_WINDOW(raiz), barra);
    gtk_container_add(GTK_CONTAINER(raiz), sobre);
  }
  estado->janela_ = raiz;
  pcd::nomear(raiz, "pessoas-da-conversa", t("Pessoas da conversa"));
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     // Work still running finds the screen gone.
                     if (PessoasDaConversa* e = PessoasDaConversa::de(w)) {
                       e->janela_ = e->lista_ = e->girando_ = nullptr;
                       e->controles_.clear();
                     }
                   }),
                   nullptr);
  g_object_set_data_full(G_OBJECT(raiz), pcd::kChave, new std::shared_ptr<PessoasDaConversa>(estado),
                         +[](gpointer d) { delete static_cast<std::shared_ptr<PessoasDaConversa>*>(d); });
  estado->desenhar();
  return estado;
}

PessoasDaConversa* PessoasDaConversa::abrir(GtkWidget* contexto, std::string sala, json mapa) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo)) return nullptr;
  auto estado = montar(std::move(sala), std::move(mapa), false);
  gtk_window_set_transient_for(GTK_WINDOW(estado->janela_), GTK_WINDOW(topo));
  gtk_widget_show_all(estado->janela_);
  base::disparar(estado->_carregar(), "pessoas da conversa");
  return estado.get();
}

PessoasDaConversa* PessoasDaConversa::abrirComoPagina(GtkWidget* contexto, std::string sala, json mapa) {
  Navegador* n = contexto ? navegadorDe(contexto) : Navegador::raiz();
  if (!n) n = Navegador::raiz();
  if (!n) return nullptr;
  auto estado = montar(std::move(sala), std::move(mapa), true);
  gtk_widget_show_all(estado->janela_);
  n->empilhar(estado->janela_);
  base::disparar(estado->_carregar(), "pessoas da conversa");
  return estado.get();
}

void PessoasDaConversa::fechar() {
  if (!janela_) return;
  if (pagina_) {
    Navegador* n = navegadorDe(janela_);
    // Popped when it is the page on top; otherwise only taken away.
    if (n && gtk_widget_get_mapped(janela_)) {
      n->desempilhar();
      if (!janela_) return;
    }
  }
  if (janela_) gtk_widget_destroy(janela_);
}

void PessoasDaConversa::desenhar() {
  if (!lista_) return;
  controles_.clear();
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista_));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  auto por = [this](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(lista_), w, FALSE, FALSE, 0); };
  std::weak_ptr<PessoasDaConversa> fraco = weak_from_this();
  auto disparar = [fraco](auto fazer, const char* oQue) {
    return [fraco, fazer, oQue] {
      if (auto e = fraco.lock()) base::disparar(fazer(*e), oQue);
    };
  };

  if (!carregada_) {
    GtkWidget* centro = nullptr;
    if (erro_) {
      centro = pcd::rotulo(*erro_, false, 4);
      gtk_widget_set_name(centro, "pessoas-erro");
      gtk_label_set_xalign(GTK_LABEL(centro), 0.5);
      gtk_label_set_justify(GTK_LABEL(centro), GTK_JUSTIFY_CENTER);
    } else {
      centro = gtk_spinner_new();
      gtk_widget_set_name(centro, "pessoas-carregando");
      gtk_spinner_start(GTK_SPINNER(centro));
    }
    gtk_widget_set_margin_top(centro, 40);
    por(centro);
    gtk_widget_show_all(lista_);
    return;
  }

  const auto pessoas = pcd::objetos(dados_, "pessoas");
  const auto convites = pcd::objetos(dados_, "convites");
  const bool todaEquipe = pcd::verdadeiro(dados_, "toda_equipe");
  const std::string n = std::to_string(pessoas.size());
  std::string resumo;
  if (pessoal())
    resumo = n + "/" + std::to_string(_limite()) + " " + t("pessoas") + " · " + t("cada pedido usa o limite de quem pediu");
  else if (todaEquipe)
    resumo = t("A equipe toda vê esta conversa.");
  else
    resumo = n + " " + t("pessoas") + " · " + t("só elas veem esta conversa");
  GtkWidget* linhaDoResumo = pcd::rotulo(resumo, true, 2);
  gtk_widget_set_name(linhaDoResumo, "pessoas-resumo");
  por(linhaDoResumo);

  const bool livre = !ocupada_ && _mesmaConta();
  if (tipo() == "ia" && pessoal() && pcd::verdadeiro(dados_, "compartilhamento_ativo") &&
      pcd::verdadeiro(dados_, "pode_parar_compartilhar")) {
    GtkWidget* b = pcd::botaoComSubtitulo("pessoas-parar-compartilhar", "list-remove-user-symbolic",
                                          t("Parar de compartilhar"), {});
    gtk_widget_set_sensitive(b, livre);
    gtk::aoClicar(b, disparar([](PessoasDaConversa& e) { return e._pararDeCompartilhar(); }, "parar de compartilhar"));
    controles_.push_back(b);
    por(b);
  }
  if (tipo() == "ia" && !pessoal() && podeGerenciar()) {
    GtkWidget* b = pcd::botaoComSubtitulo("pessoas-remover-equipe", "list-remove-symbolic", t("Remover da equipe"), {});
    gtk_widget_set_sensitive(b, livre);
    gtk::aoClicar(b, disparar([](PessoasDaConversa& e) { return e._removerDaEquipe(); }, "remover da equipe"));
    controles_.push_back(b);
    por(b);
  }
  if (podeGerenciar() && !pessoal() && tipo() != "grupo") {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
    gtk_box_pack_start(GTK_BOX(textos), pcd::rotulo(t("Toda a equipe")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), pcd::rotulo(t("Desligue para escolher quem vê, pessoa por pessoa."), true, 2),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    GtkWidget* chave = gtk_switch_new();
    pcd::nomear(chave, "pessoas-toda-equipe", t("Toda a equipe"));
    gtk_switch_set_active(GTK_SWITCH(chave), todaEquipe);
    gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(chave, !ocupada_);
    g_signal_connect_data(chave, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                            auto e = static_cast<std::weak_ptr<PessoasDaConversa>*>(d)->lock();
                            if (!e) return;
                            base::disparar(e->todaAEquipe(gtk_switch_get_active(s)), "toda a equipe na conversa");
                          }),
                          new std::weak_ptr<PessoasDaConversa>(fraco),
                          +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<PessoasDaConversa>*>(d); },
                          GConnectFlags(0));
    controles_.push_back(chave);
    gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
    gtk_widget_set_margin_top(linha, 6);
    gtk_widget_set_margin_bottom(linha, 6);
    por(linha);
  }
  if (podeGerenciar()) {
    const std::int64_t cabem = _cabem();
    const bool cabe = !ocupada_ && cabem >= 1;
    const std::string sub =
        pessoal() ? std::string(t("Cabem mais")) + " " + std::to_string(std::clamp<std::int64_t>(cabem, 0, 9)) + "."
                  : std::string();
    GtkWidget* adicionar = pcd::botaoComSubtitulo("pessoas-adicionar", "contact-new-symbolic", t("Adicionar pessoas"), sub);
    gtk_widget_set_sensitive(adicionar, cabe);
    gtk::aoClicar(adicionar, disparar([](PessoasDaConversa& e) { return e._adicionar(); }, "adicionar pessoas"));
    controles_.push_back(adicionar);
    por(adicionar);
    if (pessoal()) {
      GtkWidget* email = pcd::botaoComSubtitulo("pessoas-convidar-email", "mail-send-symbolic",
                                                t("Convidar alguém de fora por e-mail"), {});
      GtkWidget* link = pcd::botaoComSubtitulo("pessoas-convidar-link", "insert-link-symbolic",
                                               t("Copiar link de convite"), {});
      for (GtkWidget* b : {email, link}) {
        gtk_widget_set_sensitive(b, cabe);
        controles_.push_back(b);
        por(b);
      }
      gtk::aoClicar(email, disparar([](PessoasDaConversa& e) { return e._convidarDeFora(false); }, "convidar por e-mail"));
      gtk::aoClicar(link, disparar([](PessoasDaConversa& e) { return e._convidarDeFora(true); }, "link de convite"));
    }
    por(gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  }

  const std::string dono = pcd::textoDe(dados_, "dono");
  for (const auto& p : pessoas) {
    const std::string id = idDaPessoaDaSala(p);
    const bool online = pcd::verdadeiro(p, "online");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    const std::string titulo = id == _contaDaTela ? std::string(t("Você")) : pcd::textoDe(p, "nome");
    pcd::nomear(linha, "pessoas-linha-" + id, titulo);
    gtk_widget_set_margin_top(linha, 4);
    gtk_widget_set_margin_bottom(linha, 4);
    gtk_box_pack_start(GTK_BOX(linha), FotoDaPessoaDaSala(p, 40), FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
    gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(textos), pcd::rotulo(titulo), FALSE, FALSE, 0);
    std::string sub = papelNaConversa(p);
    if (online) sub += std::string(" · ") + t("online");
    else if (const auto visto = pcd::inteiro(p, "visto_em"); visto > 0) sub += " · " + textoDoVistoPorUltimo(visto);
    GtkWidget* linhaDoPapel = pcd::rotulo(sub, true, 2);
    gtk_widget_set_name(linhaDoPapel, ("pessoas-papel-" + id).c_str());
    gtk_box_pack_start(GTK_BOX(textos), linhaDoPapel, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    if (podeGerenciar() && id != dono) {
      GtkWidget* menu = gtk::botaoDeIcone("view-more-symbolic", ("pessoas-menu-" + id).c_str(), t("Mais opções"));
      gtk_button_set_relief(GTK_BUTTON(menu), GTK_RELIEF_NONE);
      gtk_widget_set_valign(menu, GTK_ALIGN_CENTER);
      gtk_widget_set_sensitive(menu, !ocupada_);
      gtk::aoClicar(menu, [fraco, menu, p] {
        if (auto e = fraco.lock()) e->menuDaPessoa(menu, p);
      });
      controles_.push_back(menu);
      gtk_box_pack_end(GTK_BOX(linha), menu, FALSE, FALSE, 0);
    }
    por(linha);
  }

  if (!convites.empty()) {
    GtkWidget* cabeca = pcd::rotulo(t("Convites pendentes"));
    gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "heading");
    gtk_widget_set_margin_top(cabeca, 10);
    por(cabeca);
    for (const auto& c : convites) {
      const std::string id = pcd::textoDe(c, "id");
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
      pcd::nomear(linha, "pessoas-convite-" + id, pcd::textoDe(c, "email"));
      gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("mail-unread-symbolic", GTK_ICON_SIZE_BUTTON),
                         FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), pcd::rotulo(pcd::textoDe(c, "email")), TRUE, TRUE, 0);
      if (podeGerenciar()) {
        GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", ("pessoas-cancelar-convite-" + id).c_str(),
                                         t("Cancelar convite"));
        gtk_button_set_relief(GTK_BUTTON(x), GTK_RELIEF_NONE);
        gtk::aoClicar(x, [fraco, id] {
          if (auto e = fraco.lock()) base::disparar(e->cancelarConvite(id), "cancelar convite");
        });
        gtk_box_pack_end(GTK_BOX(linha), x, FALSE, FALSE, 0);
      }
      por(linha);
    }
  }
  gtk_widget_show_all(lista_);
}

void PessoasDaConversa::menuDaPessoa(GtkWidget* botao, const json& pessoa) {
  GtkWidget* pop = gtk_popover_new(botao);
  gtk_widget_set_name(pop, "pessoas-menu");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
  std::weak_ptr<PessoasDaConversa> fraco = weak_from_this();
  auto item = [&](const std::string& texto, const char* chave, bool perigo,
                  std::function<base::Tarefa<void>(PessoasDaConversa&)> fazer) {
    GtkWidget* b = gtk_button_new_with_label(texto.c_str());
    pcd::nomear(b, chave, texto);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    if (GtkWidget* l = gtk_bin_get_child(GTK_BIN(b)); GTK_IS_LABEL(l)) gtk_label_set_xalign(GTK_LABEL(l), 0);
    if (perigo) classeDaEquipe(b, "equipe-perigo");
    gtk::aoClicar(b, [fraco, pop, fazer] {
      gtk_widget_destroy(pop);
      if (auto e = fraco.lock()) base::disparar(fazer(*e), "pessoa da conversa");
    });
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  };
  item(t("Substituir por…"), "pessoas-menu-substituir", false,
       [pessoa](PessoasDaConversa& e) { return e._substituir(pessoa); });
  item(t("Passar a posse"), "pessoas-menu-posse", false,
       [pessoa](PessoasDaConversa& e) { return e._passarPosse(pessoa); });
  if (idDaPessoaDaSala(pessoa) != _contaDaTela)
    item(t("Remover da conversa"), "pessoas-menu-remover", true,
         [pessoa](PessoasDaConversa& e) { return e._remover(pessoa); });
  gtk_container_add(GTK_CONTAINER(pop), coluna);
  g_signal_connect(pop, "closed", G_CALLBACK(+[](GtkPopover* p, gpointer) {
                     g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer w) -> gboolean {
                       gtk_widget_destroy(GTK_WIDGET(w));
                       return G_SOURCE_REMOVE;
                     }, g_object_ref(p), g_object_unref);
                   }),
                   nullptr);
  gtk_widget_show_all(coluna);
  gtk_popover_popup(GTK_POPOVER(pop));
}

void PessoasDaConversa::definirOcupada(bool ocupada) {
  ocupada_ = ocupada;
  if (!girando_) return;
  gtk_widget_set_visible(girando_, ocupada);
  if (ocupada) gtk_spinner_start(GTK_SPINNER(girando_));
  else gtk_spinner_stop(GTK_SPINNER(girando_));
  for (GtkWidget* w : controles_) gtk_widget_set_sensitive(w, !ocupada);
  // The enabling rules beyond busy (room left, account) come back with a redraw.
  if (!ocupada) desenhar();
}

bool PessoasDaConversa::_mesmaConta() const {
  return EquipeEstado::instance().contaAtual() == _contaDaTela &&
         ChatCompartilhado::instance().geracaoDaConta() == _geracaoDaTela;
}

base::Tarefa<void> PessoasDaConversa::_carregar() {
  if (!_mesmaConta()) co_return;
  auto vivo = shared_from_this();
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", sala_, "pessoas"}));
    json resposta = co_await std::move(pedido);
    if (!naTela() || !_mesmaConta()) co_return;
    if (resposta.is_object()) {
      dados_ = std::move(resposta);
      carregada_ = true;
    }
    erro_.reset();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!naTela() || !_mesmaConta()) co_return;
    // Later failures keep the record shown.
    erro_ = textoDoErroDaEquipe(std::current_exception());
  }
  desenhar();
}

base::Tarefa<void> PessoasDaConversa::_mudar(json corpo) {
  if (!_mesmaConta()) co_return;
  // Held for the whole request: the screen may close meanwhile.
  auto vivo = shared_from_this();
  definirOcupada(true);
  try {
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({"sala", sala_, "pessoas"}), corpo);
    json resposta = co_await std::move(pedido);
    if (naTela() && _mesmaConta()) {
      CaixaDaEquipe::instance().reiniciar();
      if (resposta.is_object() && pcd::verdadeiro(resposta, "saiu")) {
        ocupada_ = false;
        fechar();
        co_return;
      }
      if (resposta.is_object()) {
        dados_ = std::move(resposta);
        carregada_ = true;
      }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (naTela() && _mesmaConta()) avisarEquipe(lista_, textoDoErroDaEquipe(std::current_exception()));
  }
  if (naTela()) definirOcupada(false);
  else ocupada_ = false;
}

base::Tarefa<void> PessoasDaConversa::passarPara(std::string pessoa) { return _mudar({{"dono", pessoa}}); }
base::Tarefa<void> PessoasDaConversa::tirar(std::string pessoa) { return _mudar({{"tirar", json::array({pessoa})}}); }
base::Tarefa<void> PessoasDaConversa::trocar(std::string de, std::string para) {
  return _mudar({{"trocar", {{"de", de}, {"para", para}}}});
}
base::Tarefa<void> PessoasDaConversa::adicionar(std::vector<std::string> pessoas) {
  return _mudar({{"entrar", pessoas}});
}
base::Tarefa<void> PessoasDaConversa::todaAEquipe(bool ligada) {
  return ligada ? _mudar({{"todos", true}}) : _mudar({{"tirar", json::array()}});
}

base::Tarefa<void> PessoasDaConversa::_adicionar() {
  auto vivo = shared_from_this();
  if (_cabem() < 1) {
    avisarEquipe(lista_, t("Uma conversa compartilhada tem até 4 pessoas."));
    co_return;
  }
  const auto candidatos = pcd::objetos(dados_, "candidatos");
  if (candidatos.empty()) {
    avisarEquipe(lista_, pessoal() ? t("Ninguém conhecido para adicionar. Convide por e-mail ou link.")
                                   : t("Todo mundo da equipe já está nesta conversa."));
    co_return;
  }
  auto escolha = pcd::escolher(janela_, t("Adicionar pessoas"), candidatos, true, pessoal() ? _cabem() : 0);
  auto ids = co_await std::move(escolha);
  if (!ids || ids->empty() || !naTela()) co_return;
  auto mudar = adicionar(std::move(*ids));
  co_await std::move(mudar);
}

base::Tarefa<void> PessoasDaConversa::_substituir(json pessoa) {
  auto vivo = shared_from_this();
  const auto candidatos = pcd::objetos(dados_, "candidatos");
  if (candidatos.empty()) {
    avisarEquipe(lista_, pessoal() ? t("Ninguém conhecido para adicionar. Convide por e-mail ou link.")
                                   : t("Todo mundo da equipe já está nesta conversa."));
    co_return;
  }
  const std::string titulo =
      std::string(t("Substituir")) + " " + pcd::textoDe(pessoa, "nome") + " " + t("por") + "…";
  auto escolha = pcd::escolher(janela_, titulo, candidatos, false, 0);
  auto ids = co_await std::move(escolha);
  if (!ids || ids->empty() || !naTela()) co_return;
  auto mudar = trocar(idDaPessoaDaSala(pessoa), ids->front());
  co_await std::move(mudar);
}

base::Tarefa<void> PessoasDaConversa::_passarPosse(json pessoa) {
  auto vivo = shared_from_this();
  auto pergunta = confirmarNaEquipe(
      janela_, std::string(t("Passar a conversa para")) + " " + pcd::textoDe(pessoa, "nome") + "?",
      t("A pessoa vira dona da conversa: escolhe o modelo e decide quem entra e quem sai. Você continua nela."),
      t("Passar a posse"));
  const bool sim = co_await std::move(pergunta);
  if (!sim || !naTela()) co_return;
  auto mudar = passarPara(idDaPessoaDaSala(pessoa));
  co_await std::move(mudar);
}

base::Tarefa<void> PessoasDaConversa::_remover(json pessoa) {
  auto vivo = shared_from_this();
  auto pergunta = confirmarNaEquipe(janela_, std::string(t("Remover")) + " " + pcd::textoDe(pessoa, "nome") + "?",
                                    t("A pessoa perde o acesso na hora. O que ela já escreveu continua na conversa."),
                                    t("Remover"), EstiloDaConfirmacao::perigo);
  const bool sim = co_await std::move(pergunta);
  if (!sim || !naTela()) co_return;
  auto mudar = tirar(idDaPessoaDaSala(pessoa));
  co_await std::move(mudar);
}

base::Tarefa<void> PessoasDaConversa::convidarPorEmail(std::string email) {
  auto vivo = shared_from_this();
  email = base::aparar(email);
  if (email.empty() || !_mesmaConta()) co_return;
  try {
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({pcd::textoDe(dados_, "equipe_id"), "convites"}),
                                   json{{"email", email}});
    co_await std::move(pedido);
    if (!naTela() || !_mesmaConta()) co_return;
    avisarEquipe(lista_, t("Convite enviado."));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (naTela() && _mesmaConta()) avisarEquipe(lista_, textoDoErroDaEquipe(std::current_exception()));
    co_return;
  }
  auto carga = _carregar();
  co_await std::move(carga);
}

base::Tarefa<void> PessoasDaConversa::convidarPorLink() {
  auto vivo = shared_from_this();
  if (!_mesmaConta()) co_return;
  try {
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({pcd::textoDe(dados_, "equipe_id"), "convites"}),
                                   json{{"link", true}, {"horas", 72}});
    const json resposta = co_await std::move(pedido);
    if (!naTela() || !_mesmaConta()) co_return;
    const std::string link = pcd::textoDe(resposta, "link");
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), link.c_str(), static_cast<gint>(link.size()));
    avisarEquipe(lista_, t("Link copiado. Vale por 3 dias."));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (naTela() && _mesmaConta()) avisarEquipe(lista_, textoDoErroDaEquipe(std::current_exception()));
  }
}

base::Tarefa<void> PessoasDaConversa::_convidarDeFora(bool porLink) {
  auto vivo = shared_from_this();
  if (_cabem() < 1) {
    avisarEquipe(lista_, t("Uma conversa compartilhada tem até 4 pessoas."));
    co_return;
  }
  if (porLink) {
    auto link = convidarPorLink();
    co_await std::move(link);
    co_return;
  }
  auto pergunta = pcd::pedirEmail(janela_);
  auto email = co_await std::move(pergunta);
  if (!email || base::aparar(*email).empty() || !naTela()) co_return;
  auto convite = convidarPorEmail(std::move(*email));
  co_await std::move(convite);
}

base::Tarefa<void> PessoasDaConversa::cancelarConvite(std::string convite) {
  auto vivo = shared_from_this();
  if (!_mesmaConta()) co_return;
  try {
    auto pedido =
        EquipeApi::pedir("DELETE", caminhoCodificado({pcd::textoDe(dados_, "equipe_id"), "convites", convite}));
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (naTela() && _mesmaConta()) avisarEquipe(lista_, textoDoErroDaEquipe(std::current_exception()));
    co_return;
  }
  if (!naTela()) co_return;
  auto carga = _carregar();
  co_await std::move(carga);
}

base::Tarefa<void> PessoasDaConversa::_pararDeCompartilhar() {
  auto vivo = shared_from_this();
  auto parar = pararCompartilhamento(janela_, mapaParaAcoes());
  const bool parou = co_await std::move(parar);
  if (parou && naTela()) fechar();
}

base::Tarefa<void> PessoasDaConversa::_removerDaEquipe() {
  auto vivo = shared_from_this();
  auto mudou = std::make_shared<bool>(false);
  OpcoesDaAcao o;
  o.aoMudar = [mudou] { *mudou = true; };
  auto acao = executarAcaoDaConversa(janela_, "tirar", mapaParaAcoes(), std::move(o));
  co_await std::move(acao);
  if (*mudou && naTela()) fechar();
}

base::Tarefa<void> abrirPessoasDaConversa(GtkWidget* contexto, json sala) {
  std::string id = pcd::textoDe(sala, "id");
  if (id.empty() && sala.is_object() && sala.contains("id") && sala["id"].is_number_integer())
    id = std::to_string(sala["id"].get<std::int64_t>());
  if (id.empty()) co_return;
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  int largura = 0;
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_get_size(GTK_WINDOW(topo), &largura, nullptr);
  PessoasDaConversa* tela = largura >= 700 ? PessoasDaConversa::abrir(contexto, id, std::move(sala))
                                           : PessoasDaConversa::abrirComoPagina(contexto, id, std::move(sala));
  if (!tela || !tela->janela()) co_return;
  largura::EsperaDoFechamento espera;
  auto* aviso = new std::function<void()>(espera.aviso());
  g_signal_connect_data(tela->janela(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          (*static_cast<std::function<void()>*>(d))();
                        }),
                        aviso, +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                        GConnectFlags(0));
  co_await espera;
}

} // namespace zerezi
