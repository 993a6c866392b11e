#include "ui/mensagem/codigo/formula.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/tarefa.hpp"
#include "formulas/entrada_formulas.h"
#include "ui/mensagem/codigo/cache_de_resultados.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {
namespace {

constexpr const char* kChaveDaVista = "zerezi-formula";
constexpr const char* kPlugin = "libzerezi_formulas.so";

// One typeset result. No image: the typesetter refused the formula.
struct ResultadoDeFormula {
  std::shared_ptr<cairo_surface_t> imagem;
  int escala = 1; // device pixels per pixel of the image
};
using Resultado = std::shared_ptr<const ResultadoDeFormula>;

CacheDeResultados<Resultado>& memoria() {
  static CacheDeResultados<Resultado> m(kLimiteDaMemoriaDeFormulas);
  return m;
}

// ---- the plug-in ----

// The folder of this library, where the bundle keeps its plug-ins.
std::optional<std::string> pastaDasBibliotecas() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&memoria), &info) || !info.dli_fname) return std::nullopt;
  gchar* pasta = g_path_get_dirname(info.dli_fname);
  std::string r = pasta;
  g_free(pasta);
  return r;
}

// Runs on a worker: WebKit and the seventy libraries it brings take 100-250 ms
// to load and relocate. The loader's lock is held all along, so a thread the
// main loop starts meanwhile waits for the rest of it. Never closed, since its
// web view lives on.
ZereziComporFormula abrirOPluginDeFormulas() {
  const std::optional<std::string> pasta = pastaDasBibliotecas();
  if (!pasta) return nullptr;
  const std::string caminho = *pasta + "/" + kPlugin;
  void* biblioteca = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!biblioteca) {
    g_message("formula plug-in not loaded: %s", dlerror());
    return nullptr;
  }
  auto versao = reinterpret_cast<ZereziFormulasVersao>(dlsym(biblioteca, "zerezi_formulas_versao"));
  auto c = reinterpret_cast<ZereziComporFormula>(dlsym(biblioteca, "zerezi_formulas_compor"));
  if (!versao || !c || versao() != ZEREZI_FORMULAS_VERSAO) {
    g_message("formula plug-in %s has no matching entry", caminho.c_str());
    return nullptr;
  }
  return c;
}

struct Pedido {
  std::string chave;
  int escala = 1;
};

// A formula to typeset, kept while the plug-in is being opened.
struct Encomenda {
  std::string tex;
  bool emBloco = false;
  double tamanho = 0;
  std::uint32_t cor = 0;
  Pedido pedido;
};

// Opened once per process, on the first formula realised.
struct PluginDeFormulas {
  enum class Estado { fechado, abrindo, aberto } estado = Estado::fechado;
  ZereziComporFormula compor = nullptr; // null once open: missing, or of another version
  std::vector<Encomenda> esperando;
};

PluginDeFormulas& plugin() {
  static PluginDeFormulas p;
  return p;
}

// ---- the view ----

struct VistaDeFormula {
  std::string tex;
  bool emBloco = false;
  GtkWidget* raiz = nullptr;
  GtkWidget* fonte = nullptr;
  GtkWidget* imagem = nullptr;
  std::string chave;
  Resultado resultado;
};
using Vista = std::shared_ptr<VistaDeFormula>;

// Views waiting for each formula being typeset.
std::map<std::string, std::vector<std::weak_ptr<VistaDeFormula>>>& pendentes() {
  static std::map<std::string, std::vector<std::weak_ptr<VistaDeFormula>>> p;
  return p;
}

bool aplicativoEscuro() {
  GtkSettings* s = gtk_settings_get_default();
  gboolean escuro = FALSE;
  if (s) g_object_get(s, "gtk-application-prefer-dark-theme", &escuro, nullptr);
  return escuro;
}

// The size of the text around the formula, in pixels (the source label is
// monospace, so the box's own font is read).
double tamanhoDaFonte(GtkWidget* w) {
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  PangoFontDescription* fonte = nullptr;
  gtk_style_context_get(ctx, gtk_style_context_get_state(ctx), GTK_STYLE_PROPERTY_FONT, &fonte, nullptr);
  double px = 14.5;
  if (fonte) {
    const double tamanho = pango_font_description_get_size(fonte) / static_cast<double>(PANGO_SCALE);
    if (tamanho > 0) {
      if (pango_font_description_get_size_is_absolute(fonte)) {
        px = tamanho;
      } else {
        const double dpi = gdk_screen_get_resolution(gtk_widget_get_screen(w));
        px = tamanho * (dpi > 0 ? dpi : 96.0) / 72.0;
      }
    }
    pango_font_description_free(fonte);
  }
  return px;
}

void mostrar(VistaDeFormula& v) {
  const Resultado& r = v.resultado;
  GtkStyleContext* ctx = gtk_widget_get_style_context(v.fonte);
  if (r && r->imagem) {
    const int w = cairo_image_surface_get_width(r->imagem.get()), h = cairo_image_surface_get_height(r->imagem.get());
    const int l = static_cast<int>(std::ceil(w / static_cast<double>(r->escala)));
    const int a = static_cast<int>(std::ceil(h / static_cast<double>(r->escala)));
    gtk_widget_set_size_request(v.imagem, l, a);
    gtk_widget_hide(v.fonte);
    gtk_widget_show(v.imagem);
    gtk_widget_queue_draw(v.imagem);
    gtk_style_context_remove_class(ctx, "formula-recusada");
    gtk_style_context_remove_class(ctx, "dim-label");
    return;
  }
  gtk_widget_hide(v.imagem);
  gtk_widget_show(v.fonte);
  if (r) {
    gtk_style_context_add_class(ctx, "formula-recusada");
    gtk_style_context_add_class(ctx, "dim-label");
  } else {
    gtk_style_context_remove_class(ctx, "formula-recusada");
    gtk_style_context_remove_class(ctx, "dim-label");
  }
}

void aoFicarPronta(void* dados, cairo_surface_t* imagem, const char* recusa) {
  std::unique_ptr<Pedido> pedido(static_cast<Pedido*>(dados));
  auto esperando = pendentes().extract(pedido->chave);
  Resultado resultado;
  if (imagem) {
    cairo_surface_set_device_scale(imagem, pedido->escala, pedido->escala);
    auto r = std::make_shared<ResultadoDeFormula>();
    r->imagem = std::shared_ptr<cairo_surface_t>(imagem, cairo_surface_destroy);
    r->escala = pedido->escala;
    resultado = r;
  } else if (recusa) {
    resultado = std::make_shared<ResultadoDeFormula>();
  }
  // A typesetter that could not run is not remembered: the source stays, and
  // the next view asks again.
  if (resultado) memoria().guardar(pedido->chave, resultado);
  if (esperando.empty()) return;
  for (const auto& fraca : esperando.mapped()) {
    Vista v = fraca.lock();
    if (!v || v->chave != pedido->chave || !resultado) continue;
    v->resultado = resultado;
    mostrar(*v);
  }
}

void enviar(ZereziComporFormula compor, Encomenda e) {
  if (!compor) {
    pendentes().erase(e.pedido.chave);
    return;
  }
  compor(e.tex.c_str(), e.emBloco ? 1 : 0, e.tamanho, e.cor, aoFicarPronta, new Pedido(std::move(e.pedido)));
}

base::Tarefa<void> abrirPlugin() {
  ZereziComporFormula compor = co_await base::emTrabalhador(abrirOPluginDeFormulas);
  PluginDeFormulas& p = plugin();
  p.compor = compor;
  p.estado = PluginDeFormulas::Estado::aberto;
  // A view gone meanwhile is dropped when its answer arrives.
  std::vector<Encomenda> esperando = std::move(p.esperando);
  p.esperando.clear();
  for (Encomenda& e : esperando) enviar(compor, std::move(e));
}

// The first formula opens the plug-in; it and those that come meanwhile wait,
// showing their source, until it is open.
void encomendar(Encomenda e) {
  PluginDeFormulas& p = plugin();
  switch (p.estado) {
  case PluginDeFormulas::Estado::aberto:
    enviar(p.compor, std::move(e));
    return;
  case PluginDeFormulas::Estado::fechado:
    p.estado = PluginDeFormulas::Estado::abrindo;
    p.esperando.push_back(std::move(e));
    base::disparar(abrirPlugin(), "abrir o plug-in de fórmulas");
    return;
  case PluginDeFormulas::Estado::abrindo:
    p.esperando.push_back(std::move(e));
    return;
  }
}

void pedir(const Vista& v) {
  const bool escuro = aplicativoEscuro();
  const int escala = std::max(1, gtk_widget_get_scale_factor(v->raiz));
  const double tamanho = std::round(tamanhoDaFonte(v->fonte) * escala * 100.0) / 100.0;
  const std::string chave = chaveDeFormula(v->tex, {.emBloco = v->emBloco, .escuro = escuro}, tamanho, escala);
  // Asked already: answered, or on its way.
  if (chave == v->chave) return;
  v->chave = chave;
  if (Resultado* guardado = memoria().achar(chave)) {
    v->resultado = *guardado;
    mostrar(*v);
    return;
  }
  // What is drawn (the source, or the image of the old size or theme) stays
  // until the new image arrives.
  auto& fila = pendentes()[chave];
  fila.push_back(v);
  if (fila.size() > 1) return;
  const std::uint32_t cor = temaPara(escuro ? Brilho::escuro : Brilho::claro).texto & 0xFFFFFFu;
  encomendar({v->tex, v->emBloco, tamanho, cor, {chave, escala}});
}

Vista vistaDe(gpointer raiz) {
  auto* v = static_cast<Vista*>(g_object_get_data(G_OBJECT(raiz), kChaveDaVista));
  return v ? *v : nullptr;
}

void aoRealizar(GtkWidget* raiz, gpointer) {
  if (Vista v = vistaDe(raiz)) pedir(v);
}

void aoMudarOEstilo(GtkWidget* raiz, gpointer) {
  if (!gtk_widget_get_realized(raiz)) return;
  if (Vista v = vistaDe(raiz)) pedir(v);
}

void aoMudarOTemaDaFormula(GObject*, GParamSpec*, gpointer raiz) { aoMudarOEstilo(GTK_WIDGET(raiz), nullptr); }

gboolean aoDesenhar(GtkWidget* area, cairo_t* cr, gpointer raiz) {
  Vista v = vistaDe(raiz);
  if (!v || !v->resultado || !v->resultado->imagem) return FALSE;
  cairo_surface_t* s = v->resultado->imagem.get();
  const double e = v->resultado->escala;
  const double w = cairo_image_surface_get_width(s) / e, h = cairo_image_surface_get_height(s) / e;
  const double x = std::floor((gtk_widget_get_allocated_width(area) - w) / 2);
  const double y = std::floor((gtk_widget_get_allocated_height(area) - h) / 2);
  cairo_set_source_surface(cr, s, x, y);
  cairo_paint(cr);
  return FALSE;
}

} // namespace

std::string chaveDeFormula(const std::string& tex, AspectoDaFormula aspecto, double tamanhoPx, int escala) {
  const auto [emBloco, escuro] = aspecto;
  char prefixo[64];
  std::snprintf(prefixo, sizeof prefixo, "%c|%.2f|%d|%c|", emBloco ? 'b' : 'i', tamanhoPx, escala, escuro ? 'e' : 'c');
  return prefixo + tex;
}

std::size_t formulasNaMemoria() { return memoria().tamanho(); }

GtkWidget* Formula(const std::string& tex, bool emBloco) {
  auto v = std::make_shared<VistaDeFormula>();
  v->tex = tex;
  v->emBloco = emBloco;
  v->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(v->raiz, "formula");
  gtk_style_context_add_class(gtk_widget_get_style_context(v->raiz), emBloco ? "formula-em-bloco" : "formula-na-linha");
  if (emBloco) {
    gtk_widget_set_halign(v->raiz, GTK_ALIGN_FILL);
    gtk_widget_set_margin_top(v->raiz, 6);
    gtk_widget_set_margin_bottom(v->raiz, 6);
  } else {
    gtk_widget_set_valign(v->raiz, GTK_ALIGN_CENTER);
  }

  v->fonte = gtk_label_new(tex.c_str());
  gtk_widget_set_name(v->fonte, "formula_fonte");
  gtk_style_context_add_class(gtk_widget_get_style_context(v->fonte), "monospace");
  gtk_label_set_selectable(GTK_LABEL(v->fonte), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(v->fonte), emBloco);
  gtk_label_set_line_wrap_mode(GTK_LABEL(v->fonte), PANGO_WRAP_WORD_CHAR);
  v->imagem = gtk_drawing_area_new();
  gtk_widget_set_name(v->imagem, "formula_imagem");
  gtk_widget_set_no_show_all(v->imagem, TRUE);
  gtk_box_pack_start(GTK_BOX(v->raiz), v->fonte, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(v->raiz), v->imagem, TRUE, TRUE, 0);
  g_signal_connect(v->imagem, "draw", G_CALLBACK(aoDesenhar), v->raiz);

  g_object_set_data_full(G_OBJECT(v->raiz), kChaveDaVista, new Vista(v),
                         [](gpointer p) { delete static_cast<Vista*>(p); });
  g_signal_connect(v->raiz, "realize", G_CALLBACK(aoRealizar), nullptr);
  g_signal_connect(v->raiz, "style-updated", G_CALLBACK(aoMudarOEstilo), nullptr);
  g_signal_connect(v->raiz, "notify::scale-factor",
                   G_CALLBACK(+[](GObject* raiz, GParamSpec*, gpointer) { aoMudarOEstilo(GTK_WIDGET(raiz), nullptr); }),
                   nullptr);
  if (GtkSettings* s = gtk_settings_get_default())
    g_signal_connect_object(s, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(aoMudarOTemaDaFormula), v->raiz,
                            GConnectFlags(0));
  gtk_widget_show(v->fonte);
  gtk_widget_show(v->raiz);
  return v->raiz;
}

} // namespace zerezi
