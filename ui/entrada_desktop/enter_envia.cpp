#include "ui/entrada_desktop/enter_envia.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {
constexpr unsigned kModificadores = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_META_MASK |
                                    GDK_SUPER_MASK | GDK_HYPER_MASK;
}

bool ehTeclaEnter(unsigned tecla) { return tecla == GDK_KEY_Return || tecla == GDK_KEY_KP_Enter; }

AcaoDaTecla acaoDaTeclaNoCompositor(unsigned tecla, unsigned modificadores, bool enviaComEnter) {
  if (!ehTeclaEnter(tecla)) return AcaoDaTecla::nenhuma;
  const unsigned m = modificadores & kModificadores;
  if (m == GDK_CONTROL_MASK) return AcaoDaTecla::enfileirar;
  if (m == 0 && enviaComEnter) return AcaoDaTecla::enviar;
  return AcaoDaTecla::nenhuma;
}

bool enterSemModificadores(unsigned tecla, unsigned modificadores) {
  return ehTeclaEnter(tecla) && (modificadores & kModificadores) == 0;
}

GtkWidget* EnterEnvia(GtkWidget* filho, std::function<void()> aoEnviar) {
  auto* f = new std::function<void()>(std::move(aoEnviar));
  g_signal_connect_data(
      filho, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
        if (!enterSemModificadores(e->keyval, e->state)) return FALSE;
        (*static_cast<std::function<void()>*>(d))();
        return TRUE;
      }),
      f, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, static_cast<GConnectFlags>(0));
  return filho;
}

} // namespace zerezi
