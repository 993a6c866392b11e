#pragma once
// The dialog that adds or edits one search server: name, kind, address and
// key, a test against the server before saving, and the checks of a save.
#include <optional>
#include <string>
#include <utility>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zerezi {

// The key as typed (trimmed; empty: keep the stored one) and the server,
// once the checks passed; none when the person cancelled. `possuiChave`
// tells whether a key is already stored for the edited server.
using ServidorEditado = std::pair<std::string, ServidorPesquisa>;
base::Tarefa<std::optional<ServidorEditado>> DialogoDoServidorDePesquisa(GtkWindow* pai,
                                                                         std::optional<ServidorPesquisa> servidor,
                                                                         bool possuiChave);

} // namespace zerezi
