#pragma once
// A folder group's menu and what its entries do.
#include <set>
#include <string>

#include "base/tarefa.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct Projeto;

namespace acoes {

// Opens the menu of the folder `nome` from its header: the anchored dropdown
// under the header, or the menu at the pointer; then runs the choice.
base::Tarefa<void> menuDaPasta(AppState& estado, GtkWidget* cabecalho, std::string nome, LugarDoMenu lugar);
// Runs one entry; entries that need a project do nothing without one.
base::Tarefa<void> acaoDaPasta(AppState& estado, GtkWidget* origem, std::string valor, std::string nome);

base::Tarefa<void> renomearPasta(AppState& estado, GtkWidget* origem, std::string nome);
base::Tarefa<void> excluirPasta(AppState& estado, GtkWidget* origem, std::string nome);
base::Tarefa<void> reconectarPasta(AppState& estado, GtkWidget* origem, Projeto projeto);
void abrirPastaNoSistema(GtkWidget* origem, const Projeto& projeto);
// The folder card's edit button: the connection's nickname.
base::Tarefa<void> renomearConexao(GtkWidget* origem, Projeto projeto);

// The folders whose reconnection runs; the header shows a spinner for them.
std::set<std::string>& reconectando();

} // namespace acoes
} // namespace zerezi
