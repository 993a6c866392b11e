#include "equipe/telas/criar_equipe.hpp"

namespace zerezi {

// A placeholder until the wizard is built.
base::Tarefa<std::optional<std::string>> abrirCriarEquipe(GtkWidget *) {
  co_return std::nullopt;
}

} // namespace zerezi
