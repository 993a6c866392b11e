#include "ui/admin_account_sheet/ficha_conta.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* FichaConta(AppState&, const nlohmann::json&, const ZiVidu&, std::function<void()>) {
  return gtk_label_new("ficha");
}

} // namespace zerezi
