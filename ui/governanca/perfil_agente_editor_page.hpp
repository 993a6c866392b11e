#pragma once
// The form that creates or edits one agent profile, pushed over the
// profiles list; nothing is stored until "Salvar" succeeds.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct PerfilAgente;

// Named "pagina-perfil-agente-editor". `conta`: the key new profiles get;
// `projeto`: the project preselected for a project scope.
GtkWidget* PerfilAgenteEditorPage(AppState& estado, const std::optional<PerfilAgente>& perfil, std::string conta,
                                  std::string projeto);

} // namespace zerezi
