#pragma once
// The plan-mode switch above the compose box's field.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

// The switch ("controle-de-plano", a toggle that shows the mode) and the
// note that follows it while the mode is on.
struct ControleDePlano {
  GtkWidget* linha = nullptr;
  GtkWidget* botao = nullptr;
  GtkWidget* nota = nullptr;
};

ControleDePlano criarControleDePlano();
// Absent in ZU mode and in a conversation opened from the found agents,
// where plan mode does not exist; otherwise drawn on or off.
void mostrarControleDePlano(const ControleDePlano& controle, const Conversation* conversa, bool ligado);

// Turns plan mode of `conversa` over; without one, of the open conversation
// (an empty one, reused or new, when none is open). A refusal is shown as a
// notice with its sentence.
void alternarModoPlano(AppState& estado, std::optional<std::string> conversa = std::nullopt);

} // namespace zerezi
