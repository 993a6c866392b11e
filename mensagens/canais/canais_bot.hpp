#pragma once
// The card "Canais de Mensagens" of the bot channels (LINE, LINE WORKS, Telegram).
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* CanaisBot();

} // namespace zerezi
