// The in-app browser's engine: one WebKitGTK view per tab, in an ephemeral
// sandboxed context shared by all of them, telling its owner of titles,
// addresses, loads and failures, and leaving every navigation and download
// to its owner's answer. Every request a page makes passes the fence of the
// web process extension beside this plug-in, and every connection the
// owner's relay.
#include "navegador_embutido/entrada_navegador.h"

#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <string>

#define ZEREZI_EXPORTA __attribute__((visibility("default")))

struct ZereziNavegacao {
  WebKitPolicyDecision* decisao;
};

struct ZereziBaixa {
  WebKitDownload* download;
};

namespace {

struct Dono {
  ZereziEventosDoNavegador eventos;
  void* dados;
};

constexpr const char* kChaveDoDono = "zerezi-dono-do-navegador";

Dono* donoDe(GtkWidget* vista) { return static_cast<Dono*>(g_object_get_data(G_OBJECT(vista), kChaveDoDono)); }

void aoComecarDownload(WebKitWebContext*, WebKitDownload* download, gpointer);

constexpr const char* kPastaDasExtensoes = "extensoes-do-navegador";
constexpr const char* kCercaDasPaginas = "libzerezi_cerca_das_paginas.so";

struct Preparo {
  std::string proxy;
  std::string extensoes;
};
Preparo& preparo() {
  static Preparo p;
  return p;
}

std::string pastaDoPlugin() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&pastaDoPlugin), &info) || !info.dli_fname) return "";
  gchar* pasta = g_path_get_dirname(info.dli_fname);
  std::string r = pasta;
  g_free(pasta);
  return r;
}

WebKitWebContext* contexto() {
  static WebKitWebContext* c = [] {
    // Nothing a page stores outlives the process.
    WebKitWebContext* novo = webkit_web_context_new_ephemeral();
    // Pages run inside WebKit's sandbox; this must come before the first web process.
    webkit_web_context_set_sandbox_enabled(novo, TRUE);
    // Each web process loads the fence of the pages' own requests; the value
    // tells it which plug-in it serves, so one left from another build stops
    // everything instead of judging by an older rule.
    webkit_web_context_set_web_extensions_directory(novo, preparo().extensoes.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(novo, g_variant_new_int32(ZEREZI_NAVEGADOR_VERSAO));
    // No host is left out: this computer is reached through the relay too,
    // which admits only what the fence admits.
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(preparo().proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(novo),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    g_signal_connect(novo, "download-started", G_CALLBACK(aoComecarDownload), nullptr);
    return novo;
  }();
  return c;
}

void aoMudarTitulo(GObject* web, GParamSpec*, gpointer) {
  Dono* d = donoDe(GTK_WIDGET(web));
  if (!d || !d->eventos.titulo) return;
  const char* t = webkit_web_view_get_title(WEBKIT_WEB_VIEW(web));
  d->eventos.titulo(d->dados, t ? t : "");
}

void aoMudarEndereco(GObject* web, GParamSpec*, gpointer) {
  Dono* d = donoDe(GTK_WIDGET(web));
  if (!d || !d->eventos.endereco) return;
  const char* u = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(web));
  d->eventos.endereco(d->dados, u ? u : "");
}

void aoMudarCarga(GObject* web, GParamSpec*, gpointer) {
  Dono* d = donoDe(GTK_WIDGET(web));
  if (d && d->eventos.carregando) d->eventos.carregando(d->dados, webkit_web_view_is_loading(WEBKIT_WEB_VIEW(web)));
}

gboolean aoFalhar(WebKitWebView* web, WebKitLoadEvent, gchar*, GError* erro, gpointer) {
  Dono* d = donoDe(GTK_WIDGET(web));
  // A load replaced by another is no failure to show.
  if (g_error_matches(erro, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  // Nor one stopped by a policy answer: the owner refused it and says so, or
  // it became a download.
  if (g_error_matches(erro, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  if (d && d->eventos.falhou) d->eventos.falhou(d->dados, erro ? erro->message : "");
  // The panel shows the failure itself, in place of the engine's error page.
  return TRUE;
}

// Typed, followed, redirected, framed or scripted: the owner judges every
// navigation; without an owner nothing opens. New windows are let through
// here because they open in the same tab, whose load is judged in turn.
gboolean aoDecidir(WebKitWebView* web, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo, gpointer) {
  if (tipo != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* acao =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decisao));
  WebKitURIRequest* pedido = acao ? webkit_navigation_action_get_request(acao) : nullptr;
  const char* destino = pedido ? webkit_uri_request_get_uri(pedido) : nullptr;
  Dono* d = donoDe(GTK_WIDGET(web));
  if (!d || !d->eventos.navegar || !destino) {
    webkit_policy_decision_ignore(decisao);
    return TRUE;
  }
  const char* origem = webkit_web_view_get_uri(web);
  auto* navegacao = new ZereziNavegacao{WEBKIT_POLICY_DECISION(g_object_ref(decisao))};
  d->eventos.navegar(d->dados, destino, origem ? origem : "", navegacao);
  return TRUE;
}

constexpr const char* kChaveDaFalha = "zerezi-download-falhou";

gboolean aoDecidirDestino(WebKitDownload* download, gchar* sugerido, gpointer) {
  WebKitWebView* web = webkit_download_get_web_view(download);
  Dono* d = web ? donoDe(GTK_WIDGET(web)) : nullptr;
  WebKitURIRequest* pedido = webkit_download_get_request(download);
  const char* uri = pedido ? webkit_uri_request_get_uri(pedido) : nullptr;
  // Nothing is saved that nobody was asked about.
  if (!d || !d->eventos.baixar || !uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  auto* baixa = new ZereziBaixa{WEBKIT_DOWNLOAD(g_object_ref(download))};
  d->eventos.baixar(d->dados, sugerido ? sugerido : "", uri, baixa);
  return TRUE;
}

Dono* donoDoDownload(WebKitDownload* download) {
  WebKitWebView* web = webkit_download_get_web_view(download);
  return web ? donoDe(GTK_WIDGET(web)) : nullptr;
}

void aoFalharDownload(WebKitDownload* download, GError* erro, gpointer) {
  g_object_set_data(G_OBJECT(download), kChaveDaFalha, GINT_TO_POINTER(1));
  // A download the person cancelled needs no word.
  if (g_error_matches(erro, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  Dono* d = donoDoDownload(download);
  if (d && d->eventos.baixou) d->eventos.baixou(d->dados, nullptr, erro && erro->message ? erro->message : "");
}

void aoTerminarDownload(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kChaveDaFalha)) return;
  Dono* d = donoDoDownload(download);
  const char* destino = webkit_download_get_destination(download);
  if (!d || !d->eventos.baixou || !destino) return;
  gchar* caminho =
      g_str_has_prefix(destino, "file:") ? g_filename_from_uri(destino, nullptr, nullptr) : g_strdup(destino);
  d->eventos.baixou(d->dados, caminho ? caminho : destino, nullptr);
  g_free(caminho);
}

void aoComecarDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(aoDecidirDestino), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(aoFalharDownload), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(aoTerminarDownload), nullptr);
}

// New windows open in the same tab.
GtkWidget* aoCriar(WebKitWebView* web, WebKitNavigationAction* acao, gpointer) {
  WebKitURIRequest* pedido = webkit_navigation_action_get_request(acao);
  if (pedido) webkit_web_view_load_uri(web, webkit_uri_request_get_uri(pedido));
  return nullptr;
}

struct PedidoDeTexto {
  ZereziTextoDaPagina pronto;
  void* dados;
};

void aoLerTexto(GObject* origem, GAsyncResult* resultado, gpointer p) {
  auto* pedido = static_cast<PedidoDeTexto*>(p);
  GError* erro = nullptr;
  JSCValue* valor = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(origem), resultado, &erro);
  if (valor && jsc_value_is_string(valor)) {
    gchar* texto = jsc_value_to_string(valor);
    pedido->pronto(pedido->dados, texto);
    g_free(texto);
  } else {
    pedido->pronto(pedido->dados, nullptr);
  }
  if (valor) g_object_unref(valor);
  if (erro) g_error_free(erro);
  delete pedido;
}

} // namespace

extern "C" {

ZEREZI_EXPORTA int zerezi_navegador_versao(void) { return ZEREZI_NAVEGADOR_VERSAO; }

ZEREZI_EXPORTA int zerezi_navegador_preparar(const char* proxy) {
  Preparo& p = preparo();
  if (!p.proxy.empty()) return 1;
  if (!proxy || !g_str_has_prefix(proxy, "socks5://")) return 0;
  const std::string pasta = pastaDoPlugin() + "/" + kPastaDasExtensoes;
  gchar* cerca = g_build_filename(pasta.c_str(), kCercaDasPaginas, nullptr);
  const bool existe = g_file_test(cerca, G_FILE_TEST_IS_REGULAR);
  g_free(cerca);
  if (!existe) {
    g_message("browser page fence missing in %s", pasta.c_str());
    return 0;
  }
  p.extensoes = pasta;
  p.proxy = proxy;
  return 1;
}

ZEREZI_EXPORTA GtkWidget* zerezi_navegador_criar(const ZereziEventosDoNavegador* eventos, void* dados) {
  if (preparo().proxy.empty()) return nullptr;
  GtkWidget* web = webkit_web_view_new_with_context(contexto());
  g_object_ref_sink(web);
  WebKitSettings* ajustes = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(web));
  // WebRTC's own sockets would bypass the relay.
  g_object_set(ajustes, "javascript-can-open-windows-automatically", FALSE, "enable-developer-extras", FALSE,
               "enable-webrtc", FALSE, nullptr);
  g_object_set_data_full(G_OBJECT(web), kChaveDoDono, new Dono{*eventos, dados},
                         [](gpointer d) { delete static_cast<Dono*>(d); });
  g_signal_connect(web, "notify::title", G_CALLBACK(aoMudarTitulo), nullptr);
  g_signal_connect(web, "notify::uri", G_CALLBACK(aoMudarEndereco), nullptr);
  g_signal_connect(web, "notify::is-loading", G_CALLBACK(aoMudarCarga), nullptr);
  g_signal_connect(web, "load-failed", G_CALLBACK(aoFalhar), nullptr);
  g_signal_connect(web, "create", G_CALLBACK(aoCriar), nullptr);
  g_signal_connect(web, "decide-policy", G_CALLBACK(aoDecidir), nullptr);
  return web;
}

ZEREZI_EXPORTA void zerezi_navegador_soltar(GtkWidget* vista) {
  if (!vista) return;
  g_object_set_data(G_OBJECT(vista), kChaveDoDono, nullptr);
  webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(vista));
  if (GtkWidget* pai = gtk_widget_get_parent(vista)) gtk_container_remove(GTK_CONTAINER(pai), vista);
  g_object_unref(vista);
}

ZEREZI_EXPORTA void zerezi_navegador_carregar(GtkWidget* vista, const char* uri) {
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vista), uri);
}

ZEREZI_EXPORTA void zerezi_navegador_mover(GtkWidget* vista, int passo) {
  WebKitWebView* web = WEBKIT_WEB_VIEW(vista);
  if (passo < 0) webkit_web_view_go_back(web);
  else if (passo > 0) webkit_web_view_go_forward(web);
  else webkit_web_view_reload(web);
}

ZEREZI_EXPORTA int zerezi_navegador_pode_mover(GtkWidget* vista, int passo) {
  WebKitWebView* web = WEBKIT_WEB_VIEW(vista);
  if (passo < 0) return webkit_web_view_can_go_back(web);
  if (passo > 0) return webkit_web_view_can_go_forward(web);
  return webkit_web_view_get_uri(web) != nullptr;
}

ZEREZI_EXPORTA void zerezi_navegador_texto(GtkWidget* vista, ZereziTextoDaPagina pronto, void* dados) {
  static const char* kScript =
      "(function(){var t=document.title||'';var c=document.body?document.body.innerText:'';"
      "return ((t?t+'\\n\\n':'')+c).slice(0,100000);})()";
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(vista), kScript, -1, nullptr, nullptr, nullptr, aoLerTexto,
                                      new PedidoDeTexto{pronto, dados});
}

ZEREZI_EXPORTA void zerezi_navegador_decidir(ZereziNavegacao* navegacao, int admitir) {
  if (!navegacao) return;
  if (admitir) webkit_policy_decision_use(navegacao->decisao);
  else webkit_policy_decision_ignore(navegacao->decisao);
  g_object_unref(navegacao->decisao);
  delete navegacao;
}

ZEREZI_EXPORTA void zerezi_navegador_salvar(ZereziBaixa* baixa, const char* caminho) {
  if (!baixa) return;
  gchar* uri = caminho ? g_filename_to_uri(caminho, nullptr, nullptr) : nullptr;
  if (uri) {
    webkit_download_set_allow_overwrite(baixa->download, FALSE);
    webkit_download_set_destination(baixa->download, uri);
  } else {
    webkit_download_cancel(baixa->download);
  }
  g_free(uri);
  g_object_unref(baixa->download);
  delete baixa;
}

} // extern "C"
