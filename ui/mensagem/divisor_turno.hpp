#pragma once
// The divider between a turn's answer and the next user message.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Message;

namespace divisor_turno {
// A previous message that is an assistant's, and a current one that is the person's.
bool separarTurnos(const Message* anterior, const Message& atual);
} // namespace divisor_turno

// A thin line inset 16 px at the sides, 18 px above and below.
GtkWidget* DivisorDeTurno();

} // namespace zerezi
