#pragma once
// The staff console's shortcuts, offered to administrators from the settings.
// Hiding them is a courtesy of this computer: the service answers staff
// requests only for staff accounts, and the pages show its refusal.
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct AtalhoDeAdministracao {
  std::string icone;
  std::function<GtkWidget*()> pagina; // built when opened
  std::string titulo;                 // untranslated
};

// A new list on every call.
std::vector<AtalhoDeAdministracao> atalhosAdministracaoZerezi(AppState& estado);

// The accounts of the service, searched by e-mail or name ("admin-contas").
GtkWidget* PaginaDeContasAdmin(AppState& estado);

} // namespace zerezi
