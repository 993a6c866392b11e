#pragma once
// The plan drafted by a plan-mode answer, under the answer: its text, an
// editor, and the approval that starts its execution.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

// None unless the message is a completed answer that carries a plan.
// `estado` must outlive the card.
GtkWidget* CartaoPlanoDoTurno(AppState& estado, const Message& mensagem);

} // namespace zerezi
