// KaTeX, as the system ships it, in one hidden web view made on the first
// formula; each formula is typeset in turn and snapshotted into an image.
// The view is made in steps, each on an idle of its own after the frame:
// WebKit's start is three long calls that cannot be cut further (on a busy
// machine: the context starts the network process and the display, 20-60 ms;
// the view 3-30 ms; the first load starts the web process, 20-50 ms), and a
// frame holding all three stalled for 60-150 ms.
#include "formulas/entrada_formulas.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

namespace {

constexpr const char* kPastaKatex = ZEREZI_PASTA_KATEX;
// A formula that takes longer has hung the page; the view is made anew.
constexpr guint kLimiteDeUmaFormulaMs = 15000;

struct Pedido {
  std::string tex;
  bool emBloco = false;
  double tamanho = 16;
  unsigned cor = 0;
  ZereziFormulaPronta pronta = nullptr;
  void* dados = nullptr;
};

struct Compositor {
  WebKitWebContext* contexto = nullptr;
  GtkWidget* janela = nullptr;
  WebKitWebView* web = nullptr;
  guint passo = 0; // the idle of the next step of making the view
  bool pronta = false; // the page with KaTeX has loaded
  bool ocupada = false;
  guint limite = 0;
  std::deque<Pedido> fila;
  // Bumped whenever the view is replaced, so a late answer of the old one is
  // dropped.
  unsigned geracao = 0;
};

Compositor& compositor() {
  static Compositor c;
  return c;
}

void proximo();

void responder(Pedido pedido, cairo_surface_t* imagem, const char* recusa) {
  if (pedido.pronta) pedido.pronta(pedido.dados, imagem, recusa);
}

// Nothing leaves the machine: only local files and the page itself load, and
// KaTeX is told not to trust commands that name addresses.
std::string pagina() {
  return std::string("<!doctype html><html><head><meta charset=\"utf-8\">"
                     "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                     "'none'; "
                     "script-src file: 'unsafe-inline'; style-src file: 'unsafe-inline'; "
                     "font-src file:; "
                     "img-src data:\">"
                     "<link rel=\"stylesheet\" href=\"katex.min.css\">"
                     "<script src=\"katex.min.js\"></script>"
                     "<style>html,body{margin:0;padding:0;background:transparent}"
                     "#f{display:inline-block;white-space:nowrap;padding:0}"
                     ".katex-display{margin:0}</style>"
                     "</head><body><span id=\"f\"></span></body></html>");
}

constexpr const char* kCompor = R"JS(
const e = document.getElementById('f');
e.style.fontSize = tamanho + 'px';
e.style.color = cor;
if (typeof katex === 'undefined') return {ok: false, falha: true};
try {
  katex.render(tex, e, {displayMode: bloco !== 0, throwOnError: true, trust: false, strict: 'ignore',
                        output: 'html', maxExpand: 1000, maxSize: 100});
} catch (x) {
  e.textContent = '';
  return {ok: false, recusa: String((x && x.message) || x)};
}
// Every KaTeX face is loaded before the first snapshot: a face asked for
// only by this formula's layout would still be loading when it is taken.
if (!window.fontes)
  window.fontes = Promise.all(Array.from(document.fonts).map(f => f.load().catch(() => null)));
await window.fontes;
void e.offsetWidth;
await document.fonts.ready;
const alvo = e.querySelector('.katex') || e;
const r = alvo.getBoundingClientRect();
return {ok: true, x: r.left + window.scrollX, y: r.top + window.scrollY, w: r.width, h: r.height};
)JS";

double numeroDe(JSCValue* objeto, const char* nome) {
  JSCValue* v = jsc_value_object_get_property(objeto, nome);
  const double n = jsc_value_is_number(v) ? jsc_value_to_double(v) : 0;
  g_object_unref(v);
  return n;
}

bool verdadeDe(JSCValue* objeto, const char* nome) {
  JSCValue* v = jsc_value_object_get_property(objeto, nome);
  const bool b = jsc_value_to_boolean(v);
  g_object_unref(v);
  return b;
}

std::string textoDe(JSCValue* objeto, const char* nome) {
  JSCValue* v = jsc_value_object_get_property(objeto, nome);
  std::string s;
  if (jsc_value_is_string(v)) {
    gchar* t = jsc_value_to_string(v);
    s = t;
    g_free(t);
  }
  g_object_unref(v);
  return s;
}

void descartarVista();

void terminar(cairo_surface_t* imagem, const char* recusa) {
  Compositor& c = compositor();
  if (c.limite) g_source_remove(c.limite);
  c.limite = 0;
  Pedido pedido = std::move(c.fila.front());
  c.fila.pop_front();
  c.ocupada = false;
  responder(std::move(pedido), imagem, recusa);
  proximo();
}

struct Recorte {
  unsigned geracao;
  double x, y, w, h;
};

void aoFotografar(GObject* origem, GAsyncResult* resultado, gpointer dados) {
  auto* recorte = static_cast<Recorte*>(dados);
  GError* erro = nullptr;
  cairo_surface_t* foto = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(origem), resultado, &erro);
  const Recorte r = *recorte;
  delete recorte;
  if (r.geracao != compositor().geracao) {
    if (foto) cairo_surface_destroy(foto);
    if (erro) g_error_free(erro);
    return;
  }
  if (!foto) {
    g_message("formula snapshot failed: %s", erro ? erro->message : "?");
    if (erro) g_error_free(erro);
    terminar(nullptr, nullptr);
    return;
  }
  // Glyphs reach a little past KaTeX's boxes (integral signs, italics).
  const double folga = 2;
  const int largura = cairo_image_surface_get_width(foto), altura = cairo_image_surface_get_height(foto);
  const int x0 = std::max(0, static_cast<int>(std::floor(r.x - folga)));
  const int y0 = std::max(0, static_cast<int>(std::floor(r.y - folga)));
  const int x1 = std::min(largura, static_cast<int>(std::ceil(r.x + r.w + folga)));
  const int y1 = std::min(altura, static_cast<int>(std::ceil(r.y + r.h + folga)));
  cairo_surface_t* imagem = nullptr;
  if (x1 > x0 && y1 > y0) {
    imagem = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
    cairo_t* cr = cairo_create(imagem);
    cairo_set_source_surface(cr, foto, -x0, -y0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(foto);
  terminar(imagem, nullptr);
}

struct Espera {
  unsigned geracao;
};

void aoCompor(GObject* origem, GAsyncResult* resultado, gpointer dados) {
  auto* espera = static_cast<Espera*>(dados);
  const unsigned geracao = espera->geracao;
  delete espera;
  GError* erro = nullptr;
  JSCValue* valor = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(origem), resultado, &erro);
  if (geracao != compositor().geracao) {
    if (valor) g_object_unref(valor);
    if (erro) g_error_free(erro);
    return;
  }
  if (!valor || !jsc_value_is_object(valor)) {
    g_message("formula not typeset: %s", erro ? erro->message : "no answer");
    if (erro) g_error_free(erro);
    if (valor) g_object_unref(valor);
    terminar(nullptr, nullptr);
    return;
  }
  if (!verdadeDe(valor, "ok")) {
    const std::string recusa = textoDe(valor, "recusa");
    g_object_unref(valor);
    terminar(nullptr, recusa.empty() ? nullptr : recusa.c_str());
    return;
  }
  auto* recorte =
      new Recorte{geracao, numeroDe(valor, "x"), numeroDe(valor, "y"), numeroDe(valor, "w"), numeroDe(valor, "h")};
  g_object_unref(valor);
  webkit_web_view_get_snapshot(compositor().web, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT,
                               WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, nullptr, aoFotografar, recorte);
}

gboolean aoEstourarOLimite(gpointer) {
  Compositor& c = compositor();
  c.limite = 0;
  g_message("formula typesetting hung; the view is made again");
  descartarVista();
  if (!c.fila.empty()) {
    Pedido pedido = std::move(c.fila.front());
    c.fila.pop_front();
    responder(std::move(pedido), nullptr, nullptr);
  }
  proximo();
  return G_SOURCE_REMOVE;
}

gboolean aoDecidir(WebKitWebView*, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo, gpointer) {
  if (tipo == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* acao =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decisao));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(acao));
    if (uri && (g_str_has_prefix(uri, "file:") || g_str_has_prefix(uri, "about:")))
      webkit_policy_decision_use(decisao);
    else
      webkit_policy_decision_ignore(decisao);
    return TRUE;
  }
  webkit_policy_decision_ignore(decisao);
  return TRUE;
}

void aoCarregar(WebKitWebView* web, WebKitLoadEvent evento, gpointer) {
  Compositor& c = compositor();
  if (evento != WEBKIT_LOAD_FINISHED || web != c.web) return;
  c.pronta = true;
  proximo();
}

gboolean aoFalharCarga(WebKitWebView* web, WebKitLoadEvent, gchar* uri, GError* erro, gpointer) {
  Compositor& c = compositor();
  if (web != c.web) return FALSE;
  g_message("formula page not loaded (%s): %s", uri ? uri : "", erro ? erro->message : "");
  return FALSE;
}

void aoTerminarProcesso(WebKitWebView* web, WebKitWebProcessTerminationReason, gpointer) {
  Compositor& c = compositor();
  if (web != c.web) return;
  g_message("formula web process ended; the view is made again");
  const bool ocupada = c.ocupada;
  descartarVista();
  if (!c.fila.empty() && ocupada) {
    Pedido pedido = std::move(c.fila.front());
    c.fila.pop_front();
    responder(std::move(pedido), nullptr, nullptr);
  }
  proximo();
}

void descartarVista() {
  Compositor& c = compositor();
  ++c.geracao;
  if (c.limite) g_source_remove(c.limite);
  c.limite = 0;
  if (c.passo) g_source_remove(c.passo);
  c.passo = 0;
  if (c.web) g_signal_handlers_disconnect_by_data(c.web, nullptr);
  if (c.janela) gtk_widget_destroy(c.janela);
  c.janela = nullptr;
  c.web = nullptr;
  if (c.contexto) g_object_unref(c.contexto);
  c.contexto = nullptr;
  c.pronta = false;
  c.ocupada = false;
}

void criarContexto() {
  Compositor& c = compositor();
  // Nothing the page stores outlives the process.
  c.contexto = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(c.contexto, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

void criarVista() {
  Compositor& c = compositor();
  c.web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(c.contexto));
  WebKitSettings* ajustes = webkit_web_view_get_settings(c.web);
  g_object_set(ajustes, "enable-javascript", TRUE, "javascript-can-open-windows-automatically", FALSE,
               "enable-html5-local-storage", FALSE, "enable-html5-database", FALSE, "enable-page-cache", FALSE,
               "enable-webgl", FALSE, "enable-media", FALSE, "enable-developer-extras", FALSE,
               "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
  GdkRGBA transparente = {0, 0, 0, 0};
  webkit_web_view_set_background_color(c.web, &transparente);
  g_signal_connect(c.web, "decide-policy", G_CALLBACK(aoDecidir), nullptr);
  g_signal_connect(c.web, "load-changed", G_CALLBACK(aoCarregar), nullptr);
  g_signal_connect(c.web, "load-failed", G_CALLBACK(aoFalharCarga), nullptr);
  g_signal_connect(c.web, "web-process-terminated", G_CALLBACK(aoTerminarProcesso), nullptr);

  c.janela = gtk_offscreen_window_new();
  gtk_widget_set_name(c.janela, "formulas_janela");
  gtk_window_set_default_size(GTK_WINDOW(c.janela), 1600, 300);
  gtk_container_add(GTK_CONTAINER(c.janela), GTK_WIDGET(c.web));
  gtk_widget_show_all(c.janela);
}

void carregarPagina() {
  Compositor& c = compositor();
  const std::string base = std::string("file://") + kPastaKatex + "/";
  webkit_web_view_load_html(c.web, pagina().c_str(), base.c_str());
}

void agendarPasso();

gboolean aoDarOPasso(gpointer) {
  Compositor& c = compositor();
  c.passo = 0;
  if (!c.contexto) {
    criarContexto();
    agendarPasso();
  } else if (!c.web) {
    criarVista();
    agendarPasso();
  } else {
    carregarPagina(); // the page's load resumes the queue
  }
  return G_SOURCE_REMOVE;
}

// At idle priority, after the toolkit's layout and drawing.
void agendarPasso() { compositor().passo = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, aoDarOPasso, nullptr, nullptr); }

void proximo() {
  Compositor& c = compositor();
  if (c.ocupada || c.fila.empty()) return;
  if (!c.web && !c.passo) {
    agendarPasso();
    return;
  }
  if (!c.pronta) return;
  c.ocupada = true;
  const Pedido& p = c.fila.front();
  char cor[8];
  std::snprintf(cor, sizeof cor, "#%06X", p.cor & 0xFFFFFFu);
  GVariantDict argumentos;
  g_variant_dict_init(&argumentos, nullptr);
  g_variant_dict_insert(&argumentos, "tex", "s", p.tex.c_str());
  g_variant_dict_insert(&argumentos, "bloco", "i", p.emBloco ? 1 : 0);
  g_variant_dict_insert(&argumentos, "tamanho", "d", p.tamanho);
  g_variant_dict_insert(&argumentos, "cor", "s", cor);
  c.limite = g_timeout_add(kLimiteDeUmaFormulaMs, aoEstourarOLimite, nullptr);
  webkit_web_view_call_async_javascript_function(c.web, kCompor, -1, g_variant_dict_end(&argumentos), nullptr, nullptr,
                                                 nullptr, aoCompor, new Espera{c.geracao});
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int zerezi_formulas_versao(void) { return ZEREZI_FORMULAS_VERSAO; }

__attribute__((visibility("default"))) void zerezi_formulas_compor(const char* tex, int em_bloco, double tamanho_px,
                                                                   unsigned int cor_rgb, ZereziFormulaPronta pronta,
                                                                   void* dados) {
  Pedido p;
  p.tex = tex ? tex : "";
  p.emBloco = em_bloco != 0;
  p.tamanho = tamanho_px > 0 ? tamanho_px : 16;
  p.cor = cor_rgb;
  p.pronta = pronta;
  p.dados = dados;
  compositor().fila.push_back(std::move(p));
  proximo();
}
}
