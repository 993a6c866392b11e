#pragma once
// The mission's goal where the person works: the chip above the compose box
// and the card in the tasks panel; and the notice shown after a resource
// profile was applied to running work.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct MissaoLonga;
enum class EstadoMissaoLonga;

// The conversation's mission while it is worth showing: none for a blank or
// hidden conversation, and none once it ended (concluded or discarded).
std::optional<MissaoLonga> tarefaLongaVisivel(const std::optional<std::string>& conversaId);
// The state's words after "Tarefa longa · ", translated.
std::string estadoDaTarefaLonga(EstadoMissaoLonga estado);
// "1h 5min", "3min 7s", "42s": no zero padding.
std::string tempoDaTarefaLonga(std::chrono::milliseconds duracao);

// The chip "objetivo-da-conversa": it takes no space while the conversation
// (asked at each redraw) has no mission to show. A tap asks the tasks panel
// for its long-task tab and runs `abrirTarefas`, which brings the panel up.
GtkWidget* objetivoDaConversa(AppState& estado, std::function<std::optional<std::string>()> conversaId,
                              std::function<void()> abrirTarefas);
// The card "tarefa-longa-<conversation>" with the goal and its controls, or
// the explanation of what shows here once the conversation has a mission.
GtkWidget* cartaoDaTarefaLonga(AppState& estado, std::string conversaId);

// The notice after a resource profile was applied: a line when some tasks
// kept a priority the system lowered, another when some stayed paused. The
// texts follow the interface language without the translation tables
// ("pt", "ja", English for any other).
std::vector<std::string> linhasDoAvisoPrioridadeParcial(bool prioridadeParcial, int pausadas,
                                                        const std::string& idioma);
// Those lines in the interface's language as a live-region box
// ("aviso-prioridade-parcial"); null when there is none.
GtkWidget* AvisoPrioridadeParcial(bool prioridadeParcial, int pausadas);

} // namespace zerezi
