#pragma once
// The receipt tick beside the time of one's own message in a shared chat.
// It follows the room's read records, which are drawn in a room above this
// one: that room fills the hook once, at start. Empty, no tick is drawn.
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Message;

using TiqueDaMensagem = std::function<GtkWidget*(const Message&)>;
TiqueDaMensagem& tiqueDaMensagemCompartilhada();

} // namespace zerezi
