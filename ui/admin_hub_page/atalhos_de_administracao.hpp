#pragma once
// The staff console's pages as one flat list, from which the settings and
// the rail build their administration entries. Hiding them is a courtesy of
// this computer: the service answers staff requests only for staff accounts,
// and the pages show its refusal.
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

// A new list on every call, so that a caller may filter or reorder it. The
// operations panel's pages take their titles translated now.
std::vector<AtalhoDeAdministracao> atalhosAdministracaoZerezi(AppState& estado);

} // namespace zerezi
