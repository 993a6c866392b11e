#include "ui/mensagem/codigo/formula.hpp"

#include <dlfcn.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/biblioteca_dinamica.hpp"
#include "base/tarefa.hpp"
#include "formulas/protocolo_de_formulas.hpp"
#include "ui/mensagem/codigo/cache_de_resultados.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {
namespace {

constexpr const char* kChaveDaVista = "zerezi-formula";
constexpr const char* kProcesso = "zerezi_compositor_de_formulas";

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

// ---- the typesetter's process ----

// The folder of this library, where the bundle keeps the typesetter.
std::optional<std::string> pastaDasBibliotecas() {
  return base::pastaDaBibliotecaDe(reinterpret_cast<const void*>(&memoria));
}

struct Pedido {
  std::string chave;
  int escala = 1;
};

// A formula to typeset, kept while the typesetter starts.
struct Encomenda {
  std::string tex;
  bool emBloco = false;
  double tamanho = 0;
  std::uint32_t cor = 0;
  Pedido pedido;
};

struct Canal {
  GPid pid = 0;
  int fd = -1;
};

// Runs on a worker, since forking copies this process's page tables. The
// typesetter gets one end of a socket as its standard input and answers on it.
Canal iniciarOCompositorDeFormulas() {
  const std::optional<std::string> pasta = pastaDasBibliotecas();
  if (!pasta) return {};
  int par[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) return {};
  const std::string programa = *pasta + "/" + kProcesso;
  gchar* argv[] = {const_cast<gchar*>(programa.c_str()), nullptr};
  GError* erro = nullptr;
  GPid pid = 0;
  const gboolean ok = g_spawn_async_with_fds(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                             par[1], -1, -1, &erro);
  close(par[1]);
  if (!ok) {
    g_message("formula typesetter not started: %s", erro ? erro->message : "?");
    if (erro) g_error_free(erro);
    close(par[0]);
    return {};
  }
  return {pid, par[0]};
}

// Started on the first formula realised; started again on the next one
// after its process ends, unless it ended before answering anything.
struct CompositorDeFormulas {
  enum class Estado { parado, iniciando, pronto, ausente } estado = Estado::parado;
  GPid pid = 0;
  int fd = -1;
  guint leitura = 0, escrita = 0;
  bool respondeu = false;
  std::string aEnviar, lido;
  std::vector<Encomenda> esperando; // while it starts
  std::deque<Pedido> emCurso; // sent; answered in this order
};

CompositorDeFormulas& compositor() {
  static CompositorDeFormulas c;
  return c;
}

void aoFicarPronta(const Pedido& pedido, cairo_surface_t* imagem, const char* recusa) {
  auto esperando = pendentes().extract(pedido.chave);
  Resultado resultado;
  if (imagem) {
    cairo_surface_set_device_scale(imagem, pedido.escala, pedido.escala);
    auto r = std::make_shared<ResultadoDeFormula>();
    r->imagem = std::shared_ptr<cairo_surface_t>(imagem, cairo_surface_destroy);
    r->escala = pedido.escala;
    resultado = r;
  } else if (recusa) {
    resultado = std::make_shared<ResultadoDeFormula>();
  }
  // A typesetter that could not run is not remembered: the source stays, and
  // the next view asks again.
  if (resultado) memoria().guardar(pedido.chave, resultado);
  if (esperando.empty()) return;
  for (const auto& fraca : esperando.mapped()) {
    Vista v = fraca.lock();
    if (!v || v->chave != pedido.chave || !resultado) continue;
    v->resultado = resultado;
    mostrar(*v);
  }
}

// The process ended or broke the exchange: what it had not answered keeps
// its source.
void encerrarCompositor() {
  CompositorDeFormulas& c = compositor();
  if (c.leitura) g_source_remove(c.leitura);
  if (c.escrita) g_source_remove(c.escrita);
  c.leitura = c.escrita = 0;
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.pid = 0;
  c.aEnviar.clear();
  c.lido.clear();
  c.estado = c.respondeu ? CompositorDeFormulas::Estado::parado : CompositorDeFormulas::Estado::ausente;
  if (c.estado == CompositorDeFormulas::Estado::ausente) g_message("formula typesetter ended without answering");
  std::deque<Pedido> semResposta = std::move(c.emCurso);
  c.emCurso.clear();
  for (const Pedido& p : semResposta) aoFicarPronta(p, nullptr, nullptr);
}

// Takes the whole answers read so far.
void lerRespostas() {
  CompositorDeFormulas& c = compositor();
  using formulas::CabecalhoDaResposta;
  using formulas::TipoDeResposta;
  while (c.lido.size() >= sizeof(CabecalhoDaResposta)) {
    CabecalhoDaResposta r;
    std::memcpy(&r, c.lido.data(), sizeof r);
    if (c.lido.size() < sizeof r + r.bytes) return;
    if (c.emCurso.empty()) {
      encerrarCompositor();
      return;
    }
    const Pedido pedido = std::move(c.emCurso.front());
    c.emCurso.pop_front();
    c.respondeu = true;
    const char* corpo = c.lido.data() + sizeof r;
    cairo_surface_t* imagem = nullptr;
    std::string recusa;
    if (r.tipo == TipoDeResposta::imagem && r.largura > 0 && r.altura > 0 &&
        r.bytes == static_cast<std::uint64_t>(r.largura) * static_cast<std::uint64_t>(r.altura) * 4) {
      imagem = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.largura, r.altura);
      if (cairo_surface_status(imagem) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(imagem);
        imagem = nullptr;
      }
    }
    if (imagem) {
      const int passo = cairo_image_surface_get_stride(imagem);
      unsigned char* linhas = cairo_image_surface_get_data(imagem);
      const std::size_t linha = static_cast<std::size_t>(r.largura) * 4;
      for (int y = 0; y < r.altura; ++y)
        std::memcpy(linhas + static_cast<std::ptrdiff_t>(y) * passo, corpo + linha * static_cast<std::size_t>(y), linha);
      cairo_surface_mark_dirty(imagem);
    } else if (r.tipo == TipoDeResposta::recusa) {
      recusa.assign(corpo, r.bytes);
    }
    c.lido.erase(0, sizeof r + r.bytes);
    aoFicarPronta(pedido, imagem, r.tipo == TipoDeResposta::recusa ? recusa.c_str() : nullptr);
  }
}

// Reads what has arrived; false once the process closed its side.
bool lerDoCompositor() {
  CompositorDeFormulas& c = compositor();
  char bloco[65536];
  while (c.fd >= 0) {
    const ssize_t n = recv(c.fd, bloco, sizeof bloco, MSG_DONTWAIT);
    if (n > 0) {
      c.lido.append(bloco, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    lerRespostas();
    return false;
  }
  lerRespostas();
  return true;
}

gboolean aoLerDoCompositor(gint, GIOCondition, gpointer) {
  if (lerDoCompositor()) return G_SOURCE_CONTINUE;
  encerrarCompositor();
  return G_SOURCE_REMOVE;
}

void escreverAoCompositor();

gboolean aoPoderEscrever(gint, GIOCondition, gpointer) {
  compositor().escrita = 0;
  escreverAoCompositor();
  return G_SOURCE_REMOVE;
}

// Never blocks: what the socket does not take now goes when it can.
void escreverAoCompositor() {
  CompositorDeFormulas& c = compositor();
  while (!c.aEnviar.empty()) {
    const ssize_t n = send(c.fd, c.aEnviar.data(), c.aEnviar.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.aEnviar.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!c.escrita)
        c.escrita = g_unix_fd_add(c.fd, G_IO_OUT, aoPoderEscrever, nullptr);
      return;
    }
    encerrarCompositor();
    return;
  }
}

void enviar(Encomenda e) {
  CompositorDeFormulas& c = compositor();
  if (c.estado != CompositorDeFormulas::Estado::pronto) {
    aoFicarPronta(e.pedido, nullptr, nullptr);
    return;
  }
  formulas::CabecalhoDoPedido cabecalho;
  cabecalho.emBloco = e.emBloco ? 1 : 0;
  cabecalho.cor = e.cor;
  cabecalho.tamanho = e.tamanho;
  cabecalho.bytes = static_cast<std::uint32_t>(e.tex.size());
  c.aEnviar.append(reinterpret_cast<const char*>(&cabecalho), sizeof cabecalho);
  c.aEnviar += e.tex;
  c.emCurso.push_back(std::move(e.pedido));
  escreverAoCompositor();
}

// The answers it wrote before ending are still read.
void aoTerminarOCompositor(GPid pid, gint, gpointer) {
  g_spawn_close_pid(pid);
  if (compositor().pid != pid) return;
  lerDoCompositor();
  encerrarCompositor();
}

base::Tarefa<void> iniciarCompositor() {
  const Canal canal = co_await base::emTrabalhador(iniciarOCompositorDeFormulas);
  CompositorDeFormulas& c = compositor();
  if (canal.fd >= 0) {
    c.pid = canal.pid;
    c.fd = canal.fd;
    c.respondeu = false;
    c.estado = CompositorDeFormulas::Estado::pronto;
    c.leitura = g_unix_fd_add(c.fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), aoLerDoCompositor, nullptr);
    g_child_watch_add(c.pid, aoTerminarOCompositor, nullptr);
  } else {
    c.estado = CompositorDeFormulas::Estado::ausente;
  }
  // A view gone meanwhile is dropped when its answer arrives.
  std::vector<Encomenda> esperando = std::move(c.esperando);
  c.esperando.clear();
  for (Encomenda& e : esperando) enviar(std::move(e));
}

// The first formula starts the typesetter; it and those that come meanwhile
// wait, showing their source, until it runs.
void encomendar(Encomenda e) {
  CompositorDeFormulas& c = compositor();
  switch (c.estado) {
  case CompositorDeFormulas::Estado::pronto:
  case CompositorDeFormulas::Estado::ausente:
    enviar(std::move(e));
    return;
  case CompositorDeFormulas::Estado::parado:
    c.estado = CompositorDeFormulas::Estado::iniciando;
    c.esperando.push_back(std::move(e));
    base::disparar(iniciarCompositor(), "iniciar o compositor de fórmulas");
    return;
  case CompositorDeFormulas::Estado::iniciando:
    c.esperando.push_back(std::move(e));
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

void recomecarAsFormulas() {
  // The typesetter quits when its side of the socket closes; its end is then
  // no longer this one's to watch.
  CompositorDeFormulas& c = compositor();
  if (c.leitura) g_source_remove(c.leitura);
  if (c.escrita) g_source_remove(c.escrita);
  if (c.fd >= 0) close(c.fd);
  c = CompositorDeFormulas{};
  pendentes().clear();
  memoria().limpar();
}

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
