#include "ui/mensagem/corpo/selecao_segura.hpp"

#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "app/chat/mensagem/selecao_segura.hpp"

namespace zerezi {
namespace {

class PecaDeTexto final : public PecaSelecionavel {
public:
  explicit PecaDeTexto(GtkWidget* v) : vista(v) {}
  std::optional<MedidaDaPeca> medida() const override {
    if (!gtk_widget_get_mapped(vista)) return std::nullopt;
    GtkAllocation a;
    gtk_widget_get_allocation(vista, &a);
    if (a.width <= 1 && a.height <= 1) return std::nullopt;
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(vista, gtk_widget_get_toplevel(vista), 0, 0, &x, &y)) return std::nullopt;
    return MedidaDaPeca{double(x), double(y)};
  }
  void limparSelecao() override {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
    if (!gtk_text_buffer_get_has_selection(b)) return;
    GtkTextIter i;
    gtk_text_buffer_get_iter_at_mark(b, &i, gtk_text_buffer_get_insert(b));
    gtk_text_buffer_select_range(b, &i, &i);
  }
  GtkWidget* vista;
};

struct Area {
  GtkWidget* raiz = nullptr;
  std::unique_ptr<DelegadoDeSelecaoSeguro> delegado;
  std::map<GtkWidget*, std::unique_ptr<PecaDeTexto>> pecas;
  bool limpando = false;
};

Area* areaDe(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w))
    if (auto* a = static_cast<Area*>(g_object_get_data(G_OBJECT(w), "selecao-segura"))) return a;
  return nullptr;
}

// Once, after the next frame is painted; a frame is not asked for.
void depoisDoQuadro(GtkWidget* raiz, std::function<void()> f) {
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(raiz);
  if (!relogio) return;
  struct Uma {
    std::function<void()> f;
    GdkFrameClock* relogio;
    gulong id = 0;
  };
  auto* u = new Uma{std::move(f), relogio};
  u->id = g_signal_connect(relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock* r, gpointer d) {
                             auto* u = static_cast<Uma*>(d);
                             g_signal_handler_disconnect(r, u->id);
                             auto f = std::move(u->f);
                             delete u;
                             f();
                           }),
                           u);
}

void aoMudarSelecao(GtkTextBuffer* b, GParamSpec*, gpointer d) {
  auto* vista = static_cast<GtkWidget*>(d);
  Area* a = areaDe(vista);
  if (!a || a->limpando || !gtk_text_buffer_get_has_selection(b)) return;
  // A selection begun here ends the others.
  a->limpando = true;
  for (auto& [w, p] : a->pecas)
    if (w != vista) p->limparSelecao();
  a->limpando = false;
  const auto& ps = a->delegado->pecas();
  for (std::size_t i = 0; i < ps.size(); ++i)
    if (static_cast<PecaDeTexto*>(ps[i])->vista == vista) a->delegado->definirSelecao(int(i), int(i));
}

} // namespace

void SelecaoSegura(GtkWidget* raiz) {
  auto* a = new Area;
  a->raiz = raiz;
  a->delegado = std::make_unique<DelegadoDeSelecaoSeguro>(
      [raiz](std::function<void()> f) { depoisDoQuadro(raiz, std::move(f)); });
  g_object_set_data_full(G_OBJECT(raiz), "selecao-segura", a, [](gpointer d) {
    auto* a = static_cast<Area*>(d);
    for (auto& [w, p] : a->pecas) g_signal_handlers_disconnect_by_func(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)),
                                                                       reinterpret_cast<gpointer>(aoMudarSelecao), w);
    delete a;
  });
}

void entrarNaSelecaoSegura(GtkWidget* v) {
  Area* a = areaDe(v);
  if (!a || a->pecas.count(v)) return;
  auto p = std::make_unique<PecaDeTexto>(v);
  a->delegado->adicionar(p.get());
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), "notify::has-selection", G_CALLBACK(aoMudarSelecao), v);
  a->pecas.emplace(v, std::move(p));
}

void sairDaSelecaoSegura(GtkWidget* v) {
  Area* a = areaDe(v);
  if (!a) return;
  auto it = a->pecas.find(v);
  if (it == a->pecas.end()) return;
  a->delegado->remover(it->second.get());
  g_signal_handlers_disconnect_by_func(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)),
                                       reinterpret_cast<gpointer>(aoMudarSelecao), v);
  a->pecas.erase(it);
}

int pecasDaSelecaoSegura(GtkWidget* raiz) {
  auto* a = static_cast<Area*>(g_object_get_data(G_OBJECT(raiz), "selecao-segura"));
  return a ? int(a->delegado->pecas().size()) : 0;
}

} // namespace zerezi
