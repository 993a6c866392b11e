#include "equipe/telas/salas_da_equipe.hpp"

#include "equipe/equipe_estado.hpp"

namespace zerezi {

// Placeholders until the rooms are built.
void usarEstadoDasSalas(AppState *) {}
base::Tarefa<void> criarConversaDaEquipe(GtkWidget *, ResumoEquipe, std::string,
                                         GtkWidget *) {
  co_return;
}
base::Tarefa<void> abrirSalaDaEquipe(GtkWidget *, std::string, std::string) {
  co_return;
}
base::Tarefa<bool> ehConversaDeIa(std::string) { co_return false; }

} // namespace zerezi
