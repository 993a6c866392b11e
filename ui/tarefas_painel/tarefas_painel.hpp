#pragma once
// The tasks panel: the work that runs for one conversation (or for every
// conversation of the account) in five tabs, with the controls that steer
// it and the view of a delegated worker. It follows the registry while
// shown, redrawing at most once per short interval.
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

struct CamposDoTarefasPainel {
  AppState& estado; // outlives the panel
  std::optional<std::string> conversaId;
  // The conversation's messages; without it (or when it answers none) the
  // open conversation's, as the state holds them.
  std::function<std::optional<std::vector<Message>>()> mensagens;
  bool todasAsConversas = false;
};

// "tarefas-painel"; it stops listening when destroyed.
GtkWidget* TarefasPainel(CamposDoTarefasPainel campos);
// The page a task notice opens, titled "Tarefas": the conversation's work,
// or every conversation's when it names none.
GtkWidget* PaginaDeTarefas(AppState& estado, std::optional<std::string> conversaId);

} // namespace zerezi
