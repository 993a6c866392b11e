#pragma once
// A widget watched across a wait: after the wait, `get()` is null when the
// widget was destroyed meanwhile.
#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class WidgetVivo {
public:
  WidgetVivo() = default;
  explicit WidgetVivo(GtkWidget* widget);
  GtkWidget* get() const { return estado_ ? estado_->widget : nullptr; }
  explicit operator bool() const { return get() != nullptr; }

private:
  struct Estado {
    GtkWidget* widget = nullptr;
  };
  std::shared_ptr<Estado> estado_;
};

} // namespace zerezi
