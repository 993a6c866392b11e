#include "ui/raiz/vigia_de_quadros.hpp"

#include <gtk/gtk.h>

#include "base/vigia_de_travamento.hpp"

namespace zerezi {

namespace {

struct QuadroEmCurso {
  gint64 inicio = 0;
  gint64 pintura = 0;
  bool ligado = false;
};

QuadroEmCurso& quadro() {
  static QuadroEmCurso q;
  return q;
}

void antesDaPintura(GdkFrameClock*, gpointer) { quadro().inicio = VigiaDeTravamento::instance().agora(); }
void aoPintar(GdkFrameClock*, gpointer) { quadro().pintura = VigiaDeTravamento::instance().agora(); }

void depoisDaPintura(GdkFrameClock*, gpointer) {
  auto& v = VigiaDeTravamento::instance();
  if (!v.iniciado()) return;
  const gint64 fim = v.agora();
  QuadroEmCurso& q = quadro();
  v.registrarFimDeQuadro(fim);
  // A frame with nothing to paint skips the paint phase: all of it was build.
  const gint64 pintura = q.pintura >= q.inicio && q.inicio ? q.pintura : fim;
  if (q.inicio && q.inicio <= pintura) v.registrarTempos(fim, (pintura - q.inicio) / 1000, (fim - pintura) / 1000);
  q.inicio = q.pintura = 0;
}

const char* vidaDaJanela(GtkWindow* janela) {
  GtkWidget* w = GTK_WIDGET(janela);
  if (!gtk_widget_get_visible(w) || !gtk_widget_get_mapped(w)) return "hidden";
  if (GdkWindow* g = gtk_widget_get_window(w); g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED))
    return "hidden";
  return gtk_window_is_active(janela) ? "resumed" : "inactive";
}

void atualizarVida(GtkWindow* janela) {
  auto& v = VigiaDeTravamento::instance();
  const char* nome = vidaDaJanela(janela);
  if (v.vida() != nome) v.mudouCicloDeVida(nome);
}

bool leitorDeTelaLigado() {
  GSettingsSchemaSource* fonte = g_settings_schema_source_get_default();
  if (!fonte) return false;
  GSettingsSchema* esquema = g_settings_schema_source_lookup(fonte, "org.gnome.desktop.interface", TRUE);
  if (!esquema) return false;
  bool ligado = false;
  if (g_settings_schema_has_key(esquema, "toolkit-accessibility")) {
    GSettings* s = g_settings_new("org.gnome.desktop.interface");
    ligado = g_settings_get_boolean(s, "toolkit-accessibility");
    g_object_unref(s);
  }
  g_settings_schema_unref(esquema);
  return ligado;
}

void seguirJanela(GtkWidget* janela) {
  QuadroEmCurso& q = quadro();
  if (q.ligado) return;
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  if (!relogio) return;
  q.ligado = true;
  g_signal_connect(relogio, "before-paint", G_CALLBACK(antesDaPintura), nullptr);
  g_signal_connect(relogio, "paint", G_CALLBACK(aoPintar), nullptr);
  g_signal_connect_after(relogio, "after-paint", G_CALLBACK(depoisDaPintura), nullptr);
  auto mudou = +[](GtkWidget* w, gpointer) { atualizarVida(GTK_WINDOW(w)); };
  g_signal_connect(janela, "notify::is-active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer) {
                     atualizarVida(GTK_WINDOW(o));
                   }),
                   nullptr);
  g_signal_connect(janela, "map", G_CALLBACK(mudou), nullptr);
  g_signal_connect(janela, "unmap", G_CALLBACK(mudou), nullptr);
  g_signal_connect(janela, "window-state-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                     atualizarVida(GTK_WINDOW(w));
                     return FALSE;
                   }),
                   nullptr);
  atualizarVida(GTK_WINDOW(janela));
}

} // namespace

void vigiarQuadrosDaJanela(GtkWidget* daJanela) {
  if (!daJanela || quadro().ligado) return;
  VigiaDeTravamento::instance().acessibilidade = leitorDeTelaLigado;
  GtkWidget* janela = gtk_widget_get_toplevel(daJanela);
  if (GTK_IS_WINDOW(janela) && gtk_widget_get_realized(janela)) {
    seguirJanela(janela);
    return;
  }
  // Not in its window yet, or the window not realized: wait for both.
  GtkWidget* alvo = GTK_IS_WINDOW(janela) ? janela : daJanela;
  g_signal_connect(alvo, GTK_IS_WINDOW(janela) ? "realize" : "hierarchy-changed",
                   G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     GtkWidget* j = gtk_widget_get_toplevel(w);
                     if (!GTK_IS_WINDOW(j)) return;
                     if (gtk_widget_get_realized(j)) {
                       seguirJanela(j);
                     } else {
                       g_signal_connect(j, "realize", G_CALLBACK(+[](GtkWidget* r, gpointer) { seguirJanela(r); }),
                                        nullptr);
                     }
                   }),
                   nullptr);
}

} // namespace zerezi
