#include "ui/conta/publico/entrar.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/conta/login_social_ui.hpp"
#include "ui/conta/publico/regras_da_entrada.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

struct Entrada : std::enable_shared_from_this<Entrada> {
  AppState& estado;
  OpcoesDaContaPage opcoes;
  bool criando = false;
  bool ocupado = false;
  bool senhaOculta = true;
  bool aceitou = false;
  std::optional<std::string> erro;
  // False once the page is destroyed; late answers then change nothing.
  bool vivo = true;
  bool fechada = false;

  GtkWidget* raiz = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* introducao = nullptr;
  GtkWidget* linhaNome = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* email = nullptr;
  GtkWidget* senha = nullptr;
  GtkWidget* verSenha = nullptr;
  GtkWidget* dicaSenha = nullptr;
  GtkWidget* linhaIndicacao = nullptr;
  GtkWidget* indicacao = nullptr;
  GtkWidget* caixaErro = nullptr;
  GtkWidget* textoErro = nullptr;
  GtkWidget* linhaTermos = nullptr;
  GtkWidget* termos = nullptr;
  GtkWidget* enviar = nullptr;
  GtkWidget* rotuloEnviar = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* modo = nullptr;
  GtkWidget* esqueci = nullptr;
  std::vector<GtkWidget*> sociais;

  Entrada(AppState& e, OpcoesDaContaPage o) : estado(e), opcoes(std::move(o)), criando(opcoes.criando) {}

  void atualizar();
  void fechar(bool resultado);
};

using PonteiroDaEntrada = std::shared_ptr<Entrada>;

// Only a page on top goes: the state's change may have replaced it already.
void tirarDoNavegador(GtkWidget* pagina) {
  Navegador* n = Navegador::raiz();
  if (auto* pilha = dynamic_cast<PilhaDePaginas*>(n)) {
    if (pilha->paginaAtual() == pagina) pilha->desempilhar();
  } else if (n) {
    n->desempilhar();
  }
}

// Signal handlers get the page's own state: it lives as long as the page's
// root, and every widget that emits is inside it.
Entrada* entradaDe(gpointer d) { return static_cast<Entrada*>(d); }

std::string textoDe(GtkWidget* entrada) { return gtk_entry_get_text(GTK_ENTRY(entrada)); }

void Entrada::atualizar() {
  if (!vivo) return;
  gtk_label_set_text(GTK_LABEL(titulo), criando ? t("Criar conta") : t("Entrar"));
  gtk_label_set_text(GTK_LABEL(introducao),
                     criando ? t("Crie sua conta Zerezi. Depois é só conversar: a chave de acesso fica guardada no "
                                 "aparelho automaticamente.")
                             : t("Entre com o e-mail e a senha da sua conta Zerezi."));
  gtk_widget_set_visible(linhaNome, criando);
  gtk_widget_set_visible(linhaIndicacao, criando);
  gtk_widget_set_visible(dicaSenha, criando);
  gtk_widget_set_visible(linhaTermos, criando);
  gtk_widget_set_visible(esqueci, !criando);
  gtk_entry_set_visibility(GTK_ENTRY(senha), !senhaOculta);
  gtk_button_set_image(GTK_BUTTON(verSenha),
                       gtk_image_new_from_icon_name(senhaOculta ? "view-reveal-symbolic" : "view-conceal-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(verSenha, senhaOculta ? t("Mostrar senha") : t("Ocultar senha"));
  gtk_widget_set_visible(caixaErro, erro.has_value());
  gtk_label_set_text(GTK_LABEL(textoErro), erro ? erro->c_str() : "");
  gtk_label_set_text(GTK_LABEL(rotuloEnviar), criando ? t("Criar conta") : t("Entrar"));
  gtk_widget_set_visible(rotuloEnviar, !ocupado);
  gtk_widget_set_visible(giro, ocupado);
  if (ocupado) {
    gtk_spinner_start(GTK_SPINNER(giro));
  } else {
    gtk_spinner_stop(GTK_SPINNER(giro));
  }
  gtk_button_set_label(GTK_BUTTON(modo),
                       criando ? t("Já tenho conta, quero entrar") : t("Não tenho conta, quero criar"));
  for (GtkWidget* w : {enviar, modo, esqueci, termos, linhaTermos}) gtk_widget_set_sensitive(w, !ocupado);
  for (GtkWidget* w : sociais) gtk_widget_set_sensitive(w, !ocupado);
}

void Entrada::fechar(bool resultado) {
  if (!vivo || fechada) return;
  fechada = true;
  if (opcoes.aoFechar) {
    auto f = opcoes.aoFechar;
    f(resultado);
    return;
  }
  tirarDoNavegador(raiz);
}

base::Tarefa<void> enviar(PonteiroDaEntrada e) {
  const std::string email = emailLimpo(textoDe(e->email));
  const std::string senha = textoDe(e->senha);
  if (auto recusa = recusaDoFormulario(email, senha, {.criando = e->criando, .aceitouOsTermos = e->aceitou})) {
    e->erro = t(*recusa);
    e->atualizar();
    co_return;
  }
  if (GtkWidget* janela = gtk_widget_get_toplevel(e->raiz); GTK_IS_WINDOW(janela))
    gtk_window_set_focus(GTK_WINDOW(janela), nullptr);
  e->ocupado = true;
  e->erro.reset();
  e->atualizar();
  bool entrou = false;
  std::optional<std::string> falha;
  try {
    auto pedido = sincronizacaoDaConta(e->estado).entrarNaConta(email, textoDe(e->indicacao), textoDe(e->nome),
                                          e->criando ? "signup" : "signin", senha);
    co_await std::move(pedido);
    entrou = true;
  } catch (...) {
    falha = mensagemDeFalha(std::current_exception());
  }
  if (!e->vivo) co_return;
  e->ocupado = false;
  if (entrou) {
    e->atualizar();
    e->fechar(true);
    co_return;
  }
  e->erro = falha;
  e->atualizar();
}

base::Tarefa<void> entrarSocial(PonteiroDaEntrada e, std::string provedor) {
  if (e->ocupado) co_return;
  if (e->criando && !e->aceitou) {
    e->erro = t("Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.");
    e->atualizar();
    co_return;
  }
  e->ocupado = true;
  e->erro.reset();
  e->atualizar();
  bool entrou = false;
  std::optional<std::string> falha;
  try {
    auto fluxo = fluxoLoginSocial(e->raiz, sincronizacaoDaConta(e->estado)._enderecoDaConta(), provedor,
                                  {.criando = e->criando, .aceitouOsTermos = e->aceitou});
    std::optional<ZuSessao> sessao = co_await std::move(fluxo);
    if (sessao && e->vivo) {
      auto aplicar = sincronizacaoDaConta(e->estado).entrarComSessao(std::move(*sessao));
      co_await std::move(aplicar);
      entrou = true;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = base::semPrefixoDeExcecao(textoDaFalha(std::current_exception()));
  }
  if (!e->vivo) co_return;
  e->ocupado = false;
  e->erro = falha;
  e->atualizar();
  if (entrou) e->fechar(true);
}

// A modal question transient for the page's window; destroyed with it.
GtkWidget* dialogo(GtkWidget* pagina, const char* nome, const char* titulo, const char* texto) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo);
  GtkWidget* topo = gtk_widget_get_toplevel(pagina);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 14);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* cab = gtk_label_new(titulo);
  gtk_style_context_add_class(gtk_widget_get_style_context(cab), "titulo");
  gtk_label_set_xalign(GTK_LABEL(cab), 0);
  gtk_box_pack_start(GTK_BOX(area), cab, FALSE, FALSE, 0);
  GtkWidget* corpo = gtk_label_new(texto);
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(corpo), 48);
  gtk_label_set_xalign(GTK_LABEL(corpo), 0);
  gtk_box_pack_start(GTK_BOX(area), corpo, FALSE, FALSE, 0);
  return d;
}

GtkWidget* botaoDoDialogo(GtkWidget* d, const char* rotulo, const char* nome, int resposta) {
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), rotulo, resposta);
  gtk_widget_set_name(b, nome);
  return b;
}

void confirmarEnvio(PonteiroDaEntrada e) {
  if (!e->vivo) return;
  GtkWidget* d = dialogo(e->raiz, "esqueci-confirmado", t("Confira seu e-mail"),
                         t("Se existir uma conta com esse endereço, o link para criar uma senha nova já está a "
                           "caminho. Ele vale por 2 horas."));
  botaoDoDialogo(d, t("Entendi"), "esqueci-entendi", GTK_RESPONSE_OK);
  g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(d);
}

base::Tarefa<void> mandarLink(PonteiroDaEntrada e, std::string email) {
  try {
    auto pedido = ZiVidu::esqueciSenha(sincronizacaoDaConta(e->estado)._enderecoDaConta(), email);
    co_await std::move(pedido);
  } catch (const std::exception&) {
    // The same answer either way: nobody learns here whether the address has an account.
  }
  confirmarEnvio(e);
}

void esqueci(PonteiroDaEntrada e) {
  if (e->ocupado) return;
  GtkWidget* d = dialogo(e->raiz, "esqueci-dialogo", t("Esqueci minha senha"),
                         t("Diga o e-mail da conta — ou o seu e-mail de recuperação, se você cadastrou um. Mandamos "
                           "um link para criar uma senha nova."));
  GtkWidget* campo = gtk_entry_new();
  gtk_widget_set_name(campo, "esqueci-email");
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), t("E-mail"));
  gtk_entry_set_input_purpose(GTK_ENTRY(campo), GTK_INPUT_PURPOSE_EMAIL);
  gtk_entry_set_input_hints(GTK_ENTRY(campo), GTK_INPUT_HINT_NO_SPELLCHECK);
  gtk_entry_set_text(GTK_ENTRY(campo), base::aparar(textoDe(e->email)).c_str());
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), campo, FALSE, FALSE, 0);
  botaoDoDialogo(d, t("Cancelar"), "esqueci-cancelar", GTK_RESPONSE_CANCEL);
  botaoDoDialogo(d, t("Mandar link"), "esqueci-mandar", GTK_RESPONSE_OK);
  g_object_set_data(G_OBJECT(d), "zerezi-campo", campo);
  g_object_set_data_full(G_OBJECT(d), "zerezi-entrada", new PonteiroDaEntrada(e),
                         [](gpointer p) { delete static_cast<PonteiroDaEntrada*>(p); });
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* d, gint resposta, gpointer) {
                     PonteiroDaEntrada e = *static_cast<PonteiroDaEntrada*>(g_object_get_data(G_OBJECT(d), "zerezi-entrada"));
                     auto* campo = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(d), "zerezi-campo"));
                     const std::string email = resposta == GTK_RESPONSE_OK ? base::aparar(textoDe(campo)) : "";
                     gtk_widget_destroy(GTK_WIDGET(d));
                     if (email.empty() || !e->vivo) return;
                     base::disparar(mandarLink(e, email), "pedir o link de senha nova");
                   }),
                   nullptr);
  gtk_widget_show_all(d);
}

GtkWidget* rotulo(const char* texto, const char* nome, float x = 0) {
  GtkWidget* l = gtk_label_new(texto);
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), x);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* campo(GtkWidget* coluna, const char* titulo, const char* nome, GtkWidget** linha) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo(titulo, nullptr), FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_placeholder_text(GTK_ENTRY(e), titulo);
  gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), caixa, FALSE, FALSE, 0);
  if (linha) *linha = caixa;
  return e;
}

std::string link(const char* alvo, const char* texto) {
  gchar* escapado = g_markup_escape_text(texto, -1);
  std::string r = std::string("<a href=\"") + alvo + "\">" + escapado + "</a>";
  g_free(escapado);
  return r;
}

std::string escapado(const char* texto) {
  gchar* e = g_markup_escape_text(texto, -1);
  std::string r(e);
  g_free(e);
  return r;
}

// The password field with its show button and its hint.
void campoDaSenha(Entrada* e, GtkWidget* coluna) {
  GtkWidget* caixaSenha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(caixaSenha), rotulo(t("Senha"), nullptr), FALSE, FALSE, 0);
  GtkWidget* linhaSenha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  e->senha = gtk_entry_new();
  gtk_widget_set_name(e->senha, "conta-senha");
  gtk_entry_set_placeholder_text(GTK_ENTRY(e->senha), t("Senha"));
  gtk_entry_set_input_purpose(GTK_ENTRY(e->senha), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_input_hints(GTK_ENTRY(e->senha), GTK_INPUT_HINT_NO_SPELLCHECK);
  gtk_entry_set_visibility(GTK_ENTRY(e->senha), FALSE);
  gtk_box_pack_start(GTK_BOX(linhaSenha), e->senha, TRUE, TRUE, 0);
  e->verSenha = gtk_button_new();
  gtk_widget_set_name(e->verSenha, "conta-ver-senha");
  gtk_button_set_relief(GTK_BUTTON(e->verSenha), GTK_RELIEF_NONE);
  g_signal_connect(e->verSenha, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* e = entradaDe(d);
                     e->senhaOculta = !e->senhaOculta;
                     e->atualizar();
                   }),
                   e);
  gtk_box_pack_start(GTK_BOX(linhaSenha), e->verSenha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixaSenha), linhaSenha, FALSE, FALSE, 0);
  e->dicaSenha = rotulo(t("Pelo menos 8 caracteres."), "conta-dica-senha");
  gtk_style_context_add_class(gtk_widget_get_style_context(e->dicaSenha), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixaSenha), e->dicaSenha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), caixaSenha, FALSE, FALSE, 0);
}

// The terms check box with its links; tapping the row away from the links ticks the box.
void linhaDosTermos(Entrada* e, GtkWidget* coluna) {
  e->linhaTermos = gtk_event_box_new();
  GtkWidget* termos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  e->termos = gtk_check_button_new();
  gtk_widget_set_name(e->termos, "conta-termos");
  g_signal_connect(
      e->termos, "toggled",
      G_CALLBACK(+[](GtkToggleButton* b, gpointer d) { entradaDe(d)->aceitou = gtk_toggle_button_get_active(b); }), e);
  gtk_box_pack_start(GTK_BOX(termos), e->termos, FALSE, FALSE, 0);
  const std::string marcacao = escapado(t("Li e aceito os")) + " " + link("/termos/", t("Termos de Uso")) + " " +
                               escapado(t("e a")) + " " + link("/privacidade/", t("Política de Privacidade")) + ".";
  GtkWidget* textoTermos = gtk_label_new(nullptr);
  gtk_widget_set_name(textoTermos, "conta-termos-texto");
  gtk_label_set_markup(GTK_LABEL(textoTermos), marcacao.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(textoTermos), TRUE);
  gtk_label_set_xalign(GTK_LABEL(textoTermos), 0);
  g_signal_connect(textoTermos, "activate-link", G_CALLBACK(+[](GtkLabel*, const gchar* caminho, gpointer) -> gboolean {
                     base::disparar(AberturaDeUrls::instance().abrir(std::string(kSiteDoProduto) + caminho),
                                    "abrir um documento legal");
                     return TRUE;
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(termos), textoTermos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(e->linhaTermos), termos);
  g_signal_connect(e->linhaTermos, "button-release-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent* evento, gpointer d) -> gboolean {
                     auto* e = entradaDe(d);
                     // The box itself toggles on its own.
                     GtkWidget* alvo = gtk_get_event_widget(evento);
                     if (alvo && (alvo == e->termos || gtk_widget_is_ancestor(alvo, e->termos))) return FALSE;
                     if (!e->ocupado)
                       gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(e->termos),
                                                    !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(e->termos)));
                     return TRUE;
                   }),
                   e);
  gtk_box_pack_start(GTK_BOX(coluna), e->linhaTermos, FALSE, FALSE, 0);
}

// The send button with its spinner; Enter in the password sends too, Enter in the e-mail moves on.
void botaoDeEnviar(Entrada* e, GtkWidget* coluna) {
  e->enviar = gtk_button_new();
  gtk_widget_set_name(e->enviar, "conta-enviar");
  gtk_style_context_add_class(gtk_widget_get_style_context(e->enviar), "suggested-action");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  e->rotuloEnviar = gtk_label_new("");
  e->giro = gtk_spinner_new();
  gtk_widget_set_name(e->giro, "conta-enviando");
  gtk_box_set_center_widget(GTK_BOX(dentro), e->rotuloEnviar);
  gtk_box_pack_start(GTK_BOX(dentro), e->giro, TRUE, TRUE, 0);
  gtk_widget_set_no_show_all(e->giro, TRUE);
  gtk_widget_set_no_show_all(e->rotuloEnviar, TRUE);
  gtk_container_add(GTK_CONTAINER(e->enviar), dentro);
  auto aoEnviar = +[](GtkWidget*, gpointer d) {
    auto* e = entradaDe(d);
    if (e->ocupado) return;
    base::disparar(enviar(e->shared_from_this()), "entrar na conta");
  };
  g_signal_connect(e->enviar, "clicked", G_CALLBACK(aoEnviar), e);
  g_signal_connect(e->senha, "activate", G_CALLBACK(aoEnviar), e);
  g_signal_connect(e->email, "activate",
                   G_CALLBACK(+[](GtkEntry*, gpointer d) { gtk_widget_grab_focus(entradaDe(d)->senha); }), e);
  gtk_box_pack_start(GTK_BOX(coluna), e->enviar, FALSE, FALSE, 0);
}

} // namespace

GtkWidget* ContaPage(AppState& estado, OpcoesDaContaPage opcoes) {
  auto e = std::make_shared<Entrada>(estado, std::move(opcoes));
  GtkWidget* raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_name(raiz, "conta_page");
  e->raiz = raiz;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 20);
  gtk_widget_set_halign(coluna, GTK_ALIGN_FILL);
  gtk_widget_set_size_request(coluna, 320, -1);
  // The body frame: centred, at most 760 wide.
  GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_box_set_center_widget(GTK_BOX(miolo), coluna);
  gtk_container_add(GTK_CONTAINER(raiz), miolo);

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  e->titulo = rotulo("", "conta-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(e->titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), e->titulo, TRUE, TRUE, 0);
  if (e->opcoes.emDialogo) {
    GtkWidget* fechar = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(fechar, "entrar-fechar");
    gtk_widget_set_tooltip_text(fechar, t("Fechar"));
    gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
    g_signal_connect(fechar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { entradaDe(d)->fechar(false); }), e.get());
    gtk_box_pack_end(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(coluna), barra, FALSE, FALSE, 0);

  GtkWidget* selo = gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_name(selo, "conta-selo");
  std::string fundo = "background-color: alpha(";
  fundo.append(kCorPrimaria).append(", 0.15); border-radius: 16px; padding: 14px;");
  estiloLocal(selo, fundo);
  gtk_widget_set_halign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), selo, FALSE, FALSE, 0);
  e->introducao = rotulo("", "conta-introducao", 0.5);
  gtk_label_set_justify(GTK_LABEL(e->introducao), GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), e->introducao, FALSE, FALSE, 0);

  e->nome = campo(coluna, t("Seu nome"), "conta-nome", &e->linhaNome);
  gtk_entry_set_input_hints(GTK_ENTRY(e->nome), GTK_INPUT_HINT_UPPERCASE_WORDS);
  e->email = campo(coluna, t("E-mail"), "conta-email", nullptr);
  gtk_entry_set_input_purpose(GTK_ENTRY(e->email), GTK_INPUT_PURPOSE_EMAIL);
  gtk_entry_set_input_hints(GTK_ENTRY(e->email),
                            static_cast<GtkInputHints>(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));

  campoDaSenha(e.get(), coluna);

  e->indicacao = campo(coluna, t("Código ou link de quem indicou (opcional)"), "conta-indicacao", &e->linhaIndicacao);
  GtkWidget* dicaIndicacao = rotulo(t("Cole o convite. O benefício é conferido antes de criar a conta."), nullptr);
  gtk_label_set_lines(GTK_LABEL(dicaIndicacao), 2);
  gtk_label_set_ellipsize(GTK_LABEL(dicaIndicacao), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(dicaIndicacao), "dim-label");
  gtk_box_pack_start(GTK_BOX(e->linhaIndicacao), dicaIndicacao, FALSE, FALSE, 0);

  e->caixaErro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(e->caixaErro, "conta-erro");
  estiloLocal(e->caixaErro, "background-color: alpha(@error_color, 0.12); border-radius: 8px; padding: 10px;");
  gtk_box_pack_start(GTK_BOX(e->caixaErro), gtk_image_new_from_icon_name("dialog-error-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  e->textoErro = rotulo("", "conta-erro-texto");
  estiloLocal(e->textoErro, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(e->caixaErro), e->textoErro, TRUE, TRUE, 0);
  gtk_widget_show_all(e->caixaErro);
  gtk_widget_set_no_show_all(e->caixaErro, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), e->caixaErro, FALSE, FALSE, 0);

  linhaDosTermos(e.get(), coluna);

  botaoDeEnviar(e.get(), coluna);

  GtkWidget* ou = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(ou), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(ou), gtk_label_new(t("ou")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(ou), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), TRUE, TRUE, 0);
  gtk_widget_set_valign(ou, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), ou, FALSE, FALSE, 0);
  for (const std::string& provedor : provedoresDoAparelho()) {
    Entrada* dono = e.get();
    GtkWidget* b = BotaoLoginSocial(provedor, e->criando, [dono, provedor] {
      base::disparar(entrarSocial(dono->shared_from_this(), provedor), "entrar com login social");
    });
    e->sociais.push_back(b);
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  }

  e->modo = gtk_button_new_with_label("");
  gtk_widget_set_name(e->modo, "conta-modo");
  gtk_button_set_relief(GTK_BUTTON(e->modo), GTK_RELIEF_NONE);
  g_signal_connect(e->modo, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* e = entradaDe(d);
                     if (e->ocupado) return;
                     e->criando = !e->criando;
                     e->erro.reset();
                     e->atualizar();
                   }),
                   e.get());
  gtk_box_pack_start(GTK_BOX(coluna), e->modo, FALSE, FALSE, 0);
  e->esqueci = gtk_button_new_with_label(t("Esqueci minha senha"));
  gtk_widget_set_name(e->esqueci, "conta-esqueci");
  gtk_button_set_relief(GTK_BUTTON(e->esqueci), GTK_RELIEF_NONE);
  g_signal_connect(e->esqueci, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer d) { esqueci(entradaDe(d)->shared_from_this()); }), e.get());
  gtk_box_pack_start(GTK_BOX(coluna), e->esqueci, FALSE, FALSE, 0);

  GtkWidget* nota = rotulo(t("Sua senha vai direto para o servidor da conta e não fica guardada aqui. O que fica é a "
                             "chave de acesso, guardada no cofre criptografado do sistema."),
                           "conta-nota", 0.5);
  gtk_label_set_justify(GTK_LABEL(nota), GTK_JUSTIFY_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-entrada", new PonteiroDaEntrada(e),
                         [](gpointer p) { delete static_cast<PonteiroDaEntrada*>(p); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* e = entradaDe(d);
                     e->vivo = false;
                     // The typed password goes with the page.
                     if (e->senha) gtk_entry_set_text(GTK_ENTRY(e->senha), "");
                   }),
                   e.get());
  gtk_widget_show_all(raiz);
  e->atualizar();
  return raiz;
}

void abrirEntrar(AppState& estado, bool criando, std::function<void(bool)> aoTerminar) {
  GtkWidget* d = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(d, "entrar-modal");
  gtk_window_set_title(GTK_WINDOW(d), criando ? t("Criar conta") : t("Entrar"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(d), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_default_size(GTK_WINDOW(d), 460, 720);
  if (Navegador* n = Navegador::raiz()) {
    if (GtkWindow* j = n->janela()) gtk_window_set_transient_for(GTK_WINDOW(d), j);
  }
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  struct Fim {
    std::function<void(bool)> f;
    bool resultado = false;
  };
  auto* fim = new Fim{std::move(aoTerminar)};
  g_object_set_data_full(G_OBJECT(d), "zerezi-fim", fim, [](gpointer p) {
    auto* fim = static_cast<Fim*>(p);
    if (fim->f) fim->f(fim->resultado);
    delete fim;
  });
  OpcoesDaContaPage opcoes;
  opcoes.criando = criando;
  opcoes.emDialogo = true;
  opcoes.aoFechar = [d, fim](bool r) {
    fim->resultado = r;
    gtk_widget_destroy(d);
  };
  gtk_container_add(GTK_CONTAINER(d), ContaPage(estado, std::move(opcoes)));
  gtk_widget_show_all(d);
}

} // namespace zerezi
