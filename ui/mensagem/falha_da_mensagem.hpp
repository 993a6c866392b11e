#pragma once
// The failure of an answer: the error in the person's words, the model and
// tokens for an administrator, and the way out of an account refusal.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

GtkWidget* CartaoDeFalha(AppState& estado, const Message& m);

} // namespace zerezi
