#pragma once
// Watches a widget for work that ends after it may be gone: the pointer
// clears itself when the widget is finalized.
#include <gtk/gtk.h>

namespace zerezi::gtk {

class WidgetVivo {
public:
  explicit WidgetVivo(GtkWidget* w) : w_(w) {
    if (w_) g_object_add_weak_pointer(G_OBJECT(w_), reinterpret_cast<gpointer*>(&w_));
  }
  ~WidgetVivo() {
    if (w_) g_object_remove_weak_pointer(G_OBJECT(w_), reinterpret_cast<gpointer*>(&w_));
  }
  WidgetVivo(const WidgetVivo&) = delete;
  WidgetVivo& operator=(const WidgetVivo&) = delete;

  // Still there and on screen.
  bool naTela() const { return w_ && gtk_widget_get_mapped(w_); }
  GtkWidget* widget() const { return w_; }

private:
  GtkWidget* w_;
};

} // namespace zerezi::gtk
