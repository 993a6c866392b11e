// The preview window: a web page of the project shown in a native WebKitGTK
// window beside the main one. Loaded at run time, so the host still runs on a
// system without WebKitGTK.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "host/previa/regras_da_previa.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"

namespace {

constexpr const char* kCanal = "varnoque.zu/previa_linux";
constexpr const char* kChaveDoEstado = "zerezi-previa";
constexpr const char* kFalhaDeNavegacao = "navigation_failed";

// One per main window; the preview window and its web view exist together or not at all.
struct EstadoDaPrevia {
  EstadoDaPrevia(GtkWindow* p, motor::Mensageiro m) : pai(p), canal(std::move(m), kCanal) {}
  ~EstadoDaPrevia();

  GtkWindow* pai;
  GtkWidget* janela = nullptr;
  WebKitWebView* web = nullptr;
  // The caller awaits `abrir` as the sign that the window has closed.
  motor::RespostaPendente abrirPendente;
  std::string erro;
  // Last, so it goes first: no call reaches a half-destroyed state.
  motor::CanalDeMetodo canal;
};

EstadoDaPrevia::~EstadoDaPrevia() {
  if (janela) gtk_widget_destroy(janela);
}

void aoDestruirJanela(GtkWidget* janela, gpointer dados) {
  auto* e = static_cast<EstadoDaPrevia*>(dados);
  if (e->janela != janela) return;
  // The web view may outlive this moment inside WebKit; it must not call back.
  if (e->web) g_signal_handlers_disconnect_by_data(e->web, e);
  e->janela = nullptr;
  e->web = nullptr;
  e->erro.clear();
  motor::RespostaPendente resposta = std::move(e->abrirPendente);
  if (resposta.pendente()) resposta.sucesso();
}

gboolean aoDecidir(WebKitWebView*, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo, gpointer) {
  switch (tipo) {
  case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
    webkit_policy_decision_ignore(decisao);
    return TRUE;
  case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
    WebKitNavigationAction* acao =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decisao));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(acao));
    if (uri && previa::navegacaoPermitida(uri))
      webkit_policy_decision_use(decisao);
    else
      webkit_policy_decision_ignore(decisao);
    return TRUE;
  }
  default:
    return FALSE;
  }
}

gboolean aoFalharCarga(WebKitWebView*, WebKitLoadEvent, gchar*, GError* falha, gpointer dados) {
  // A load cut short by a newer navigation or a reload did not fail.
  if (!g_error_matches(falha, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    static_cast<EstadoDaPrevia*>(dados)->erro = kFalhaDeNavegacao;
  return FALSE;  // the web view shows its own error page
}

void aoMudarTitulo(WebKitWebView* web, GParamSpec*, gpointer barra) {
  gtk_header_bar_set_subtitle(GTK_HEADER_BAR(barra), webkit_web_view_get_title(web));
}

GtkWidget* botaoDaBarra(const char* icone, const char* nome, void (*acao)(WebKitWebView*), WebKitWebView* web) {
  GtkWidget* botao = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(botao, nome);
  g_signal_connect_swapped(botao, "clicked", G_CALLBACK(acao), web);
  return botao;
}

void abrirJanela(EstadoDaPrevia* e, const std::string& url, const char* titulo) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(janela, "previa_janela");
  gtk_window_set_transient_for(GTK_WINDOW(janela), e->pai);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(janela), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1040, 760);
  gtk_window_set_title(GTK_WINDOW(janela), titulo);

  // Nothing of what the previewed page stores survives its window.
  WebKitWebContext* contexto = webkit_web_context_new_ephemeral();
  auto* web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(contexto));
  g_object_unref(contexto);
  gtk_widget_set_name(GTK_WIDGET(web), "previa_web");

  GtkWidget* barra = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(barra), TRUE);
  gtk_header_bar_set_title(GTK_HEADER_BAR(barra), titulo);
  gtk_header_bar_pack_start(GTK_HEADER_BAR(barra),
                            botaoDaBarra("go-previous-symbolic", "previa_voltar", webkit_web_view_go_back, web));
  gtk_header_bar_pack_start(GTK_HEADER_BAR(barra),
                            botaoDaBarra("go-next-symbolic", "previa_avancar", webkit_web_view_go_forward, web));
  gtk_header_bar_pack_start(GTK_HEADER_BAR(barra),
                            botaoDaBarra("view-refresh-symbolic", "previa_recarregar", webkit_web_view_reload, web));
  gtk_window_set_titlebar(GTK_WINDOW(janela), barra);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), GTK_WIDGET(web), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(janela), caixa);

  g_signal_connect(web, "decide-policy", G_CALLBACK(aoDecidir), e);
  g_signal_connect(web, "load-failed", G_CALLBACK(aoFalharCarga), e);
  g_signal_connect_object(web, "notify::title", G_CALLBACK(aoMudarTitulo), barra, GConnectFlags(0));
  g_signal_connect(janela, "destroy", G_CALLBACK(aoDestruirJanela), e);

  e->janela = janela;
  e->web = web;
  gtk_widget_show_all(janela);
  webkit_web_view_load_uri(web, url.c_str());
}

motor::Valor estadoAtual(const EstadoDaPrevia& e) {
  if (!e.janela) return motor::Mapa{{"aberta", false}};
  const char* titulo = webkit_web_view_get_title(e.web);
  const char* uri = webkit_web_view_get_uri(e.web);
  return motor::Mapa{
      {"aberta", true},
      {"titulo", titulo ? titulo : ""},
      {"url", uri ? uri : ""},
      {"carregando", bool(webkit_web_view_is_loading(e.web))},
      {"erro", e.erro},
  };
}

void tratar(EstadoDaPrevia* e, const motor::ChamadaDeMetodo& chamada, motor::RespostaPendente resposta) {
  if (chamada.metodo == "abrir") {
    const motor::Valor* url = chamada.argumento.em("url");
    const motor::Valor* titulo = chamada.argumento.em("titulo");
    std::string texto = url && url->eTexto() ? url->texto() : std::string();
    if (!previa::urlAceitaParaAbrir(texto)) {
      resposta.erro("url_invalida", "HTTP(S) required");
      return;
    }
    // The earlier window goes first, so its caller hears it closed.
    if (e->janela) gtk_widget_destroy(e->janela);
    e->abrirPendente = std::move(resposta);
    abrirJanela(e, texto, titulo && titulo->eTexto() ? titulo->texto().c_str() : "Zerezi");
  } else if (chamada.metodo == "estado") {
    resposta.sucesso(estadoAtual(*e));
  } else if (chamada.metodo == "fechar") {
    if (e->janela) gtk_widget_destroy(e->janela);
    resposta.sucesso();
  } else {
    resposta.naoImplementado();
  }
}

void liberarEstado(gpointer dados) { delete static_cast<EstadoDaPrevia*>(dados); }

// The preview goes with its main window, not later when the last reference drops.
void aoDestruirPai(GtkWidget* pai, gpointer) { g_object_set_data(G_OBJECT(pai), kChaveDoEstado, nullptr); }

} // namespace

extern "C" __attribute__((visibility("default"))) void zerezi_registrar_previa_linux(GtkWidget* vista,
                                                                                    GtkWindow* janela) {
  g_return_if_fail(motor::vista::eVista(vista));
  g_return_if_fail(GTK_IS_WINDOW(janela));
  // A second registration replaces the first; the old channel must be gone
  // before the new one installs its handler under the same name.
  g_object_set_data(G_OBJECT(janela), kChaveDoEstado, nullptr);
  auto* e = new EstadoDaPrevia(janela, motor::vista::mensageiro(vista));
  e->canal.definirTratador(
      [e](motor::ChamadaDeMetodo chamada, motor::RespostaPendente resposta) { tratar(e, chamada, std::move(resposta)); });
  g_object_set_data_full(G_OBJECT(janela), kChaveDoEstado, e, liberarEstado);
  g_signal_handlers_disconnect_by_func(janela, reinterpret_cast<gpointer>(aoDestruirPai), nullptr);
  g_signal_connect(janela, "destroy", G_CALLBACK(aoDestruirPai), nullptr);
}

// The call that opened the plug-in, answered as if the channel had been here
// before it was sent; `zerezi_registrar_previa_linux` has run for `janela`.
extern "C" __attribute__((visibility("default"))) void zerezi_atender_previa_linux(GtkWindow* janela,
                                                                                  motor::ChamadaDeMetodo* chamada,
                                                                                  motor::RespostaPendente* resposta) {
  auto* e = static_cast<EstadoDaPrevia*>(g_object_get_data(G_OBJECT(janela), kChaveDoEstado));
  if (!e) {
    resposta->naoImplementado();
    return;
  }
  tratar(e, *chamada, std::move(*resposta));
}
