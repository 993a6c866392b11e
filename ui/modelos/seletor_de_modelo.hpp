#pragma once
// The model sheet: the compose box's picker of the conversation's provider,
// model and reasoning level, in a dropdown panel.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// What to do with a chosen level; none stores it with AppState.setThinking.
using AoEscolherNivel = std::function<base::Tarefa<void>(std::string)>;

namespace seletor_modelo {
inline constexpr int kLargura = 380;
inline constexpr int kAlturaMaxima = 580;

// The sheet's content, for the panel; `fechar` closes the panel.
GtkWidget* criar(AppState& estado, AoEscolherNivel aoEscolherNivel, std::optional<Conversation> conversa,
                 std::optional<std::string> conversaId, std::function<void()> fechar);

// Work the sheet started and left running (refreshes, choices); tests wait
// for none before they end.
int tarefasEmAndamento();
} // namespace seletor_modelo

// Opens the sheet anchored at `ancora`; completes when it closes.
base::Tarefa<void> showModelSheet(AppState& estado, GtkWidget* ancora, AoEscolherNivel aoEscolherNivel = {},
                                  std::optional<Conversation> conversa = std::nullopt,
                                  std::optional<std::string> conversaId = std::nullopt);

} // namespace zerezi
