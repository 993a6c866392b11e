#include "ui/entrada_desktop/widget_vivo.hpp"

#include <gtk/gtk.h>

namespace zerezi {

WidgetVivo::WidgetVivo(GtkWidget* widget) : estado_(std::make_shared<Estado>(Estado{widget})) {
  if (!widget) return;
  // The weak reference holds its own share, so it outlives every copy.
  g_object_weak_ref(
      G_OBJECT(widget),
      [](gpointer d, GObject*) {
        auto* e = static_cast<std::shared_ptr<Estado>*>(d);
        (*e)->widget = nullptr;
        delete e;
      },
      new std::shared_ptr<Estado>(estado_));
}

} // namespace zerezi
