#include "ui/mensagem/corpo/repouso_dos_longes.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {

// A part more than kTelasAteORepouso screens from the view rests; it wakes
// within kTelasAteAcordar screens, before it scrolls in. A part holding the
// keyboard focus stays awake.
constexpr int kTelasAteORepouso = 3;
constexpr int kTelasAteAcordar = 2;
// A screen scrolled wakes a screen of parts and rests another, realizing
// or tearing down their windows: such a pass took 2-8 ms reading a 200 KB
// answer, so it stops after this long and goes on in the next iteration.
constexpr gint64 kTempoDoPassoUs = 3000;

} // namespace

bool topoNaRolagem(GtkWidget* w, GtkWidget* ancestral, int& y) {
  // The nearest of `w` and its ancestors that is awake; below it, each
  // allocation is relative to the nearest ancestor with a window of its own.
  GtkWidget* acordado = w;
  while (acordado && !gtk_widget_get_realized(acordado)) acordado = gtk_widget_get_parent(acordado);
  if (!acordado) return false;
  const auto topo = [](GtkWidget* x) {
    GtkAllocation a;
    gtk_widget_get_allocation(x, &a);
    return a.y;
  };
  int abaixo = 0;
  if (acordado != w) {
    for (GtkWidget* x = w; x != acordado; x = gtk_widget_get_parent(x))
      if (x == w || gtk_widget_get_has_window(x)) abaixo += topo(x);
    if (!gtk_widget_get_has_window(acordado)) abaixo -= topo(acordado);
  }
  int ax = 0, ay = 0;
  if (!gtk_widget_translate_coordinates(acordado, ancestral, 0, 0, &ax, &ay)) return false;
  y = ay + abaixo;
  return true;
}

RepousoDosLonges::RepousoDosLonges(GtkWidget* raiz, std::function<void(std::vector<GtkWidget*>&)> partes)
    : raiz_(raiz), partes_(std::move(partes)) {}

RepousoDosLonges::~RepousoDosLonges() { parar(); }

void RepousoDosLonges::parar() {
  if (passo_) g_source_remove(passo_);
  passo_ = 0;
  soltarAjuste();
}

void RepousoDosLonges::soltarAjuste() {
  if (!ajuste_) return;
  g_signal_handler_disconnect(ajuste_, aoRolar_);
  g_signal_handler_disconnect(ajuste_, aoMudarLimites_);
  g_object_unref(ajuste_);
  ajuste_ = nullptr;
}

void RepousoDosLonges::vigiarRolagem() {
  GtkWidget* rolagem = gtk_widget_get_ancestor(raiz_, GTK_TYPE_SCROLLED_WINDOW);
  GtkAdjustment* a = rolagem ? gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)) : nullptr;
  if (a == ajuste_) return;
  soltarAjuste();
  if (!a) return;
  ajuste_ = GTK_ADJUSTMENT(g_object_ref(a));
  auto aoMudar = +[](GtkAdjustment*, gpointer d) { static_cast<RepousoDosLonges*>(d)->agendar(); };
  aoRolar_ = g_signal_connect(a, "value-changed", G_CALLBACK(aoMudar), this);
  aoMudarLimites_ = g_signal_connect(a, "changed", G_CALLBACK(aoMudar), this);
}

// Once the frame that moved the view or the parts is drawn: just after the
// toolkit's redraw, ahead of the text views' validation, which a long answer
// keeps busy.
void RepousoDosLonges::agendar() {
  vigiarRolagem();
  if (passo_) return;
  passo_ = g_idle_add_full(
      GDK_PRIORITY_REDRAW + 1,
      +[](gpointer d) -> gboolean {
        auto& r = *static_cast<RepousoDosLonges*>(d);
        r.passo_ = 0;
        r.passar();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

// A resting part is one whose child-visible flag is off: the toolkit turns
// it back on when a part leaves its parent, so nothing else is kept.
void RepousoDosLonges::passar() {
  GtkWidget* rolagem = gtk_widget_get_ancestor(raiz_, GTK_TYPE_SCROLLED_WINDOW);
  if (!rolagem || !gtk_widget_get_mapped(raiz_)) return;
  const int tela = gtk_widget_get_allocated_height(rolagem);
  if (tela <= 1) return;
  GtkWidget* topo = gtk_widget_get_toplevel(raiz_);
  GtkWidget* foco = GTK_IS_WINDOW(topo) ? gtk_window_get_focus(GTK_WINDOW(topo)) : nullptr;
  lista_.clear();
  partes_(lista_);
  const gint64 ate = g_get_monotonic_time() + kTempoDoPassoUs;
  for (GtkWidget* w : lista_) {
    if (g_get_monotonic_time() >= ate) {
      agendar();
      return;
    }
    const int altura = gtk_widget_get_allocated_height(w);
    int cima = 0;
    if (gtk_widget_get_allocated_width(w) <= 1 || !topoNaRolagem(w, rolagem, cima)) continue; // not laid out yet
    const int baixo = cima + altura;
    const auto alem = [&](int telas) { return baixo < -telas * tela || cima > (telas + 1) * tela; };
    const bool repousa = !gtk_widget_get_child_visible(w);
    if (!repousa && alem(kTelasAteORepouso) && !(foco && (foco == w || gtk_widget_is_ancestor(foco, w)))) {
      gtk_widget_set_child_visible(w, FALSE);
      gtk_widget_unrealize(w);
    } else if (repousa && !alem(kTelasAteAcordar)) {
      gtk_widget_set_child_visible(w, TRUE);
    }
  }
}

} // namespace zerezi
