#pragma once
// The videos of an answer: a card per generated-video job, and a player per
// downloaded video document that no job already shows.
typedef struct _GtkBox GtkBox;

namespace zerezi {

class AppState;
class Message;

void videosDaMensagem(GtkBox* coluna, AppState& estado, const Message& mensagem);

} // namespace zerezi
