#pragma once
// The notice under a message the account service refused for quota: when
// the plan's quota comes back.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct RecusaDaConta;

// Translated; none when the return is unknown.
std::optional<std::string> textoDoRetorno(const RecusaDaConta& recusa);
// Empty for a refusal whose return is unknown.
GtkWidget* CaminhoDaRecusa(const RecusaDaConta& recusa);

} // namespace zerezi
