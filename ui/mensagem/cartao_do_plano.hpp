#pragma once
// The plan drafted by a plan-mode answer, under the answer: its text, an
// editor, and the approval that starts its execution.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

// None when the message carries no draft or approved plan. `estado` must
// outlive the card.
GtkWidget* CartaoDoPlano(AppState& estado, const Message& mensagem);

} // namespace zerezi
