#include "ui/conta/login_social_ui.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "app/janela/abertura_de_urls.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/conta/publico/regras_da_entrada.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

constexpr int kConfirmou = 1;

std::string cssDe(std::uint32_t rgb) {
  char b[8];
  g_snprintf(b, sizeof b, "#%06x", rgb & 0xFFFFFFu);
  return b;
}

// Whether the screen a flow started from is still shown.
class Presenca {
public:
  explicit Presenca(GtkWidget* w) { g_weak_ref_init(&ref_, w); }
  ~Presenca() { g_weak_ref_clear(&ref_); }
  Presenca(const Presenca&) = delete;
  Presenca& operator=(const Presenca&) = delete;
  bool ainda() {
    auto* w = static_cast<GtkWidget*>(g_weak_ref_get(&ref_));
    if (!w) return false;
    const bool naTela = !gtk_widget_in_destruction(w) && gtk_widget_is_toplevel(gtk_widget_get_toplevel(w));
    g_object_unref(w);
    return naTela;
  }

private:
  GWeakRef ref_;
};

// A modal dialog over `origem`'s window. One destroyed with that window
// answers as dismissed, so the task awaiting it ends.
GtkWidget* novoDialogo(GtkWidget* origem, const char* nome, const std::string& titulo, const std::string& texto) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  g_signal_connect(d, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (!g_object_get_data(G_OBJECT(w), "zerezi-respondido"))
                       gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
                   }),
                   nullptr);
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* w, gint, gpointer) {
                     g_object_set_data(G_OBJECT(w), "zerezi-respondido", GINT_TO_POINTER(1));
                   }),
                   nullptr);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 14);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* cab = gtk_label_new(titulo.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(cab), "titulo");
  gtk_label_set_xalign(GTK_LABEL(cab), 0);
  gtk_box_pack_start(GTK_BOX(area), cab, FALSE, FALSE, 0);
  GtkWidget* corpo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(corpo, (std::string(nome) + "-texto").c_str());
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(corpo), 48);
  gtk_label_set_xalign(GTK_LABEL(corpo), 0);
  gtk_box_pack_start(GTK_BOX(area), corpo, FALSE, FALSE, 0);
  return d;
}

GtkWidget* botao(GtkWidget* linha, const std::string& rotulo, const char* nome, bool principal) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome);
  if (principal) gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
  return b;
}

GtkWidget* linhaDeBotoes(GtkWidget* d) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_end(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), linha, FALSE, FALSE, 0);
  return linha;
}

std::string escapar(const std::string& texto) {
  gchar* e = g_markup_escape_text(texto.c_str(), -1);
  std::string r(e);
  g_free(e);
  return r;
}

std::size_t caracteres(const std::string& texto) { return g_utf8_strlen(texto.c_str(), -1); }

// ---- the proof of ownership ----

struct Prova {
  ProvaPedida pedido;
  bool comSenha = false;
  bool modoCodigo = false;
  bool enviando = false;
  bool vivo = true;
  std::optional<std::string> erro;
  std::optional<ProvaDada> resultado;

  GtkWidget* d = nullptr;
  GtkWidget* linhaSenha = nullptr;
  GtkWidget* senha = nullptr;
  GtkWidget* linhaCodigo = nullptr;
  GtkWidget* textoCodigo = nullptr;
  GtkWidget* codigo = nullptr;
  GtkWidget* mandar = nullptr;
  GtkWidget* iconeMandar = nullptr;
  GtkWidget* giroMandar = nullptr;
  GtkWidget* rotuloErro = nullptr;
  GtkWidget* confirmar = nullptr;

  void atualizar() {
    if (!vivo) return;
    gtk_widget_set_visible(linhaSenha, comSenha && !modoCodigo);
    gtk_widget_set_visible(linhaCodigo, modoCodigo);
    gtk_widget_set_visible(mandar, !modoCodigo);
    gtk_widget_set_sensitive(mandar, !enviando);
    gtk_widget_set_visible(iconeMandar, !enviando);
    gtk_widget_set_visible(giroMandar, enviando);
    if (enviando) gtk_spinner_start(GTK_SPINNER(giroMandar));
    else gtk_spinner_stop(GTK_SPINNER(giroMandar));
    gtk_widget_set_visible(rotuloErro, erro.has_value());
    gtk_label_set_text(GTK_LABEL(rotuloErro), erro ? erro->c_str() : "");
    gtk_widget_set_visible(confirmar, modoCodigo || comSenha);
  }
  void fechar(ProvaDada dada) {
    resultado = std::move(dada);
    gtk_dialog_response(GTK_DIALOG(d), kConfirmou);
  }
  void comSenhaDigitada() {
    std::string s = gtk_entry_get_text(GTK_ENTRY(senha));
    if (!s.empty()) fechar({std::move(s), {}});
  }
  // The enter key takes the text as typed; the button forgives spaces around
  // it. Either way the code sent is six characters once trimmed.
  void comCodigo(bool doTeclado) {
    const std::string digitado = gtk_entry_get_text(GTK_ENTRY(codigo));
    const std::string aparado = base::aparar(digitado);
    if (caracteres(aparado) != 6) return;
    if (doTeclado && caracteres(digitado) != 6) return;
    fechar({{}, aparado});
  }
  void encerrar() {
    if (!vivo) return;
    vivo = false;
    gtk_entry_set_text(GTK_ENTRY(senha), "");
    gtk_entry_set_text(GTK_ENTRY(codigo), "");
  }
  void confirmarAgora() {
    if (modoCodigo) comCodigo(false);
    else if (comSenha) comSenhaDigitada();
  }
};

Prova* provaDe(gpointer p) { return static_cast<Prova*>(p); }

base::Tarefa<void> mandar(std::shared_ptr<Prova> p) {
  p->enviando = true;
  p->erro.reset();
  p->atualizar();
  std::optional<std::string> falha;
  try {
    if (p->pedido.mandarCodigo) {
      auto envio = p->pedido.mandarCodigo();
      co_await std::move(envio);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!p->vivo) co_return;
  if (falha) p->erro = *falha;
  else p->modoCodigo = true;
  p->enviando = false;
  p->atualizar();
  if (p->modoCodigo) gtk_widget_grab_focus(p->codigo);
}

} // namespace

std::vector<std::string> provedoresDoAparelho() { return {"google", "facebook"}; }

GtkWidget* iconeProvedor(const std::string& provedor, std::optional<std::uint32_t> cor) {
  // Brand marks drawn as letters: the desktop's icon themes carry none.
  GtkWidget* l = gtk_label_new(provedor == "google" ? "G" : provedor == "facebook" ? "f" : "A");
  gtk_widget_set_name(l, ("icone-provedor-" + provedor).c_str());
  std::string css = "font-weight: bold; ";
  if (provedor == "google") {
    css += "font-size: 18px; color: " + cssDe(cor.value_or(0x4285F4)) + ";";
  } else if (provedor == "facebook") {
    css += "font-size: 20px; color: " + cssDe(cor.value_or(0x1877F2)) + ";";
  } else {
    css += "font-size: 22px;";
    if (cor) css += " color: " + cssDe(*cor) + ";";
  }
  estiloLocal(l, css);
  return l;
}

GtkWidget* BotaoLoginSocial(const std::string& provedor, bool criando, std::function<void()> acao) {
  std::string rotulo;
  if (provedor == "apple") rotulo = criando ? t("Cadastrar com a Apple") : t("Continuar com a Apple");
  else if (provedor == "google") rotulo = t("Continuar com Google");
  else rotulo = t("Continuar com Facebook");
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, ("login-social-" + provedor).c_str());
  gtk_widget_set_size_request(b, -1, 46);
  gtk_widget_set_hexpand(b, TRUE);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_halign(dentro, GTK_ALIGN_CENTER);
  const bool escuro = [] {
    gboolean v = FALSE;
    if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-application-prefer-dark-theme", &v, nullptr);
    return v == TRUE;
  }();
  if (provedor == "apple") {
    // Filled: white on a dark theme, black on a light one.
    const std::uint32_t frente = escuro ? 0x000000 : 0xFFFFFF;
    gtk_box_pack_start(GTK_BOX(dentro), iconeProvedor(provedor, frente), FALSE, FALSE, 0);
    std::string css = "background-image: none; background-color: ";
    css.append(escuro ? "#ffffff" : "#000000").append("; color: ").append(cssDe(frente)).append(";");
    estiloLocal(b, css);
  } else {
    gtk_box_pack_start(GTK_BOX(dentro), iconeProvedor(provedor), FALSE, FALSE, 0);
  }
  GtkWidget* texto = gtk_label_new(rotulo.c_str());
  gtk_box_pack_start(GTK_BOX(dentro), texto, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), dentro);
  gtk_widget_set_sensitive(b, acao != nullptr);
  if (acao) {
    auto* guardada = new std::function<void()>(std::move(acao));
    g_signal_connect_data(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                            (*static_cast<std::function<void()>*>(d))();
                          }),
                          guardada, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                          GConnectFlags(0));
  }
  gtk_widget_show_all(b);
  return b;
}

AbrirNoNavegador abridorDoNavegador() {
  return [](std::string url) -> base::Tarefa<bool> {
    bool aberto = true;
    try {
      auto abertura = AberturaDeUrls::instance().abrir(std::move(url));
      co_await std::move(abertura);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      aberto = false;
    }
    co_return aberto;
  };
}

base::Tarefa<std::optional<bool>> pedirTermosSociais(GtkWidget* origem, std::string email) {
  const std::string texto =
      email.empty() ? std::string(t("Ainda não existe conta para este login. Quer criar uma agora?"))
                    : std::string(t("Ainda não existe conta para")) + " " + email + ". " + t("Quer criar uma agora?");
  GtkWidget* d = novoDialogo(origem, "social-termos", t("Criar sua conta do Zerezi"), texto);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));

  // Tapping the row away from its links ticks the box.
  GtkWidget* linha = gtk_event_box_new();
  gtk_widget_set_name(linha, "social-termos-linha");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* aceito = gtk_check_button_new();
  gtk_widget_set_name(aceito, "social-termos-aceito");
  gtk_box_pack_start(GTK_BOX(caixa), aceito, FALSE, FALSE, 0);
  const std::string marcacao = escapar(t("Li e aceito os")) + " <a href=\"/termos/\"><u>" + escapar(t("Termos de Uso")) +
                               "</u></a> " + escapar(t("e a")) + " <a href=\"/privacidade/\"><u>" +
                               escapar(t("Política de Privacidade")) + "</u></a>.";
  GtkWidget* rotulo = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(rotulo), marcacao.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  g_signal_connect(rotulo, "activate-link", G_CALLBACK(+[](GtkLabel*, const gchar* caminho, gpointer) -> gboolean {
                     base::disparar(AberturaDeUrls::instance().abrir(std::string(kSiteDoProduto) + caminho),
                                    "abrir um documento legal");
                     return TRUE;
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(linha), caixa);
  g_signal_connect(linha, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEvent* ev, gpointer d) -> gboolean {
                     auto* caixa = GTK_WIDGET(d);
                     GtkWidget* alvo = gtk_get_event_widget(ev);
                     if (alvo && (alvo == caixa || gtk_widget_is_ancestor(alvo, caixa))) return FALSE;
                     gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(caixa),
                                                  !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(caixa)));
                     return TRUE;
                   }),
                   aceito);
  gtk_box_pack_start(GTK_BOX(area), linha, FALSE, FALSE, 0);

  GtkWidget* botoes = linhaDeBotoes(d);
  GtkWidget* criar = botao(botoes, t("Criar conta"), "social-termos-criar", true);
  GtkWidget* cancelar = botao(botoes, t("Cancelar"), "social-termos-cancelar", false);
  gtk_widget_set_sensitive(criar, FALSE);
  g_signal_connect(aceito, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer c) {
                     gtk_widget_set_sensitive(GTK_WIDGET(c), gtk_toggle_button_get_active(b));
                   }),
                   criar);
  g_signal_connect(criar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
                   }),
                   d);
  g_signal_connect(cancelar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_REJECT);
                   }),
                   d);
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (resposta == GTK_RESPONSE_ACCEPT) co_return true;
  if (resposta == GTK_RESPONSE_REJECT) co_return false;
  co_return std::nullopt;
}

base::Tarefa<std::optional<ProvaDada>> provaDeDono(GtkWidget* origem, ProvaPedida pedido) {
  auto p = std::make_shared<Prova>();
  p->pedido = std::move(pedido);
  if (p->pedido.metodos.empty()) p->pedido.metodos = {"codigo"};
  const auto& m = p->pedido.metodos;
  p->comSenha = std::find(m.begin(), m.end(), "senha") != m.end();
  p->erro = p->pedido.erro;
  p->modoCodigo = p->erro.has_value() && !p->comSenha;

  const std::string email = p->pedido.emailMascarado;
  const std::string texto = std::string(t("Já existe uma conta do Zerezi com o e-mail")) + " " + email + ". " +
                            t("Para entrar com") + " " + LoginSocial::nomeDoProvedor(p->pedido.provedor) + " " +
                            t("nela, confirme que a conta é sua. Nada é juntado sem essa confirmação.");
  GtkWidget* d = novoDialogo(origem, "social-prova", t("Esta conta já existe"), texto);
  p->d = d;
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));

  p->linhaSenha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(p->linhaSenha), gtk_label_new(t("Senha atual da conta")), FALSE, FALSE, 0);
  p->senha = gtk_entry_new();
  gtk_widget_set_name(p->senha, "social-prova-senha");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->senha), t("Senha atual da conta"));
  gtk_entry_set_visibility(GTK_ENTRY(p->senha), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(p->senha), GTK_INPUT_PURPOSE_PASSWORD);
  g_signal_connect(p->senha, "activate", G_CALLBACK(+[](GtkEntry*, gpointer x) { provaDe(x)->comSenhaDigitada(); }),
                   p.get());
  gtk_box_pack_start(GTK_BOX(p->linhaSenha), p->senha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), p->linhaSenha, FALSE, FALSE, 0);

  p->linhaCodigo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  p->textoCodigo = gtk_label_new(
      (std::string(t("Mandamos um código de 6 dígitos para")) + " " + email + ".").c_str());
  gtk_label_set_line_wrap(GTK_LABEL(p->textoCodigo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p->textoCodigo), 0);
  gtk_box_pack_start(GTK_BOX(p->linhaCodigo), p->textoCodigo, FALSE, FALSE, 0);
  p->codigo = gtk_entry_new();
  gtk_widget_set_name(p->codigo, "social-prova-codigo");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->codigo), t("Código do e-mail"));
  gtk_entry_set_input_purpose(GTK_ENTRY(p->codigo), GTK_INPUT_PURPOSE_DIGITS);
  gtk_entry_set_max_length(GTK_ENTRY(p->codigo), 6);
  g_signal_connect(p->codigo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer x) { provaDe(x)->comCodigo(true); }),
                   p.get());
  gtk_box_pack_start(GTK_BOX(p->linhaCodigo), p->codigo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), p->linhaCodigo, FALSE, FALSE, 0);

  p->mandar = gtk_button_new();
  gtk_widget_set_name(p->mandar, "social-prova-mandar");
  gtk_button_set_relief(GTK_BUTTON(p->mandar), GTK_RELIEF_NONE);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p->iconeMandar = gtk_image_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_BUTTON);
  p->giroMandar = gtk_spinner_new();
  gtk_widget_set_name(p->giroMandar, "social-prova-enviando");
  gtk_box_pack_start(GTK_BOX(dentro), p->iconeMandar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), p->giroMandar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro),
                     gtk_label_new(p->comSenha ? t("Prefiro receber um código no e-mail")
                                               : t("Mandar código para o e-mail")),
                     FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p->mandar), dentro);
  g_signal_connect(p->mandar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer x) {
                     auto* p = provaDe(x);
                     if (p->enviando) return;
                     auto* guarda = static_cast<std::shared_ptr<Prova>*>(g_object_get_data(G_OBJECT(p->d), "zerezi-prova"));
                     base::disparar(mandar(*guarda), "mandar o código de confirmação");
                   }),
                   p.get());
  gtk_box_pack_start(GTK_BOX(area), p->mandar, FALSE, FALSE, 0);

  p->rotuloErro = gtk_label_new("");
  gtk_widget_set_name(p->rotuloErro, "social-prova-erro");
  gtk_label_set_line_wrap(GTK_LABEL(p->rotuloErro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p->rotuloErro), 0);
  estiloLocal(p->rotuloErro, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(area), p->rotuloErro, FALSE, FALSE, 0);

  GtkWidget* botoes = linhaDeBotoes(d);
  p->confirmar = botao(botoes, t("Confirmar e vincular"), "social-prova-confirmar", true);
  GtkWidget* cancelar = botao(botoes, t("Cancelar"), "social-prova-cancelar", false);
  g_signal_connect(p->confirmar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer x) { provaDe(x)->confirmarAgora(); }),
                   p.get());
  g_signal_connect(cancelar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
                   }),
                   d);

  g_object_set_data_full(G_OBJECT(d), "zerezi-prova", new std::shared_ptr<Prova>(p),
                         [](gpointer x) { delete static_cast<std::shared_ptr<Prova>*>(x); });
  // Once answered or gone, a late send changes nothing; the typed texts go with it.
  g_signal_connect_after(d, "response",
                         G_CALLBACK(+[](GtkDialog*, gint, gpointer x) { provaDe(x)->encerrar(); }), p.get());
  g_signal_connect(d, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer x) { provaDe(x)->encerrar(); }), p.get());

  for (GtkWidget* w : {p->linhaSenha, p->linhaCodigo, p->mandar, p->rotuloErro, p->confirmar}) {
    gtk_widget_show_all(w);
    gtk_widget_set_no_show_all(w, TRUE);
  }
  p->atualizar();
  {
    dialogos::AguardaResposta espera(d, std::nullopt);
    co_await espera;
  }
  co_return p->resultado;
}

base::Tarefa<std::optional<ZuSessao>> fluxoLoginSocial(GtkWidget* origem, std::string base, std::string provedor,
                                                       EscolhasDaEntrada escolhas) {
  Presenca presenca(origem);
  auto pedido = LoginSocial::credencial(base, provedor, abridorDoNavegador());
  const CredencialSocial credencial = co_await std::move(pedido);
  // The browser step can take minutes: a screen closed meanwhile signs nobody in.
  if (!presenca.ainda()) co_return std::nullopt;
  bool consentimento = escolhas.criando && escolhas.aceitouOsTermos;
  ProvaDada prova;
  for (int tentativa = 0; tentativa < 6; ++tentativa) {
    std::optional<ErroLoginSocial> falha;
    try {
      OpcoesDaEntradaSocial o;
      o.criar = consentimento;
      o.aceitou = consentimento;
      o.senha = prova.senha;
      o.codigo = prova.codigo;
      auto entrada = LoginSocial::entrar(base, credencial, o);
      co_return co_await std::move(entrada);
    } catch (const ErroLoginSocial& e) {
      falha = e;
    }
    if (!presenca.ainda()) co_return std::nullopt;
    const std::string& codigo = falha->codigo();
    if (codigo == "account_not_found") {
      auto termos = pedirTermosSociais(origem, falha->emailMascarado());
      const std::optional<bool> aceitouAgora = co_await std::move(termos);
      if (!aceitouAgora.value_or(false)) co_return std::nullopt;
      consentimento = true;
    } else if (codigo == "link_required" || codigo == "invalid_credentials" || codigo == "invalid_code") {
      ProvaPedida p;
      p.provedor = provedor;
      p.emailMascarado = falha->emailMascarado();
      p.metodos = falha->metodos();
      if (codigo != "link_required") p.erro = falha->mensagem();
      // The same credential mails the code: sign-in mode, nothing accepted.
      p.mandarCodigo = [base, credencial]() -> base::Tarefa<void> {
        OpcoesDaEntradaSocial o;
        o.enviarCodigo = true;
        auto envio = LoginSocial::entrar(base, credencial, o);
        co_await std::move(envio);
      };
      auto dialogo = provaDeDono(origem, std::move(p));
      std::optional<ProvaDada> dada = co_await std::move(dialogo);
      if (!dada) co_return std::nullopt;
      prova = std::move(*dada);
    } else {
      throw *falha;
    }
    if (!presenca.ainda()) co_return std::nullopt;
  }
  co_return std::nullopt;
}

} // namespace zerezi
