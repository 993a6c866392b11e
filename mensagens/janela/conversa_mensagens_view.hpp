#pragma once
// The conversation view of one messaging conversation. For now it shows which
// conversation it holds and whether the main process still answers.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ControleConversaMensagens;

// A floating page; it follows `controle`, which must outlive it.
GtkWidget* ConversaMensagensView(const std::string& caixaId, const std::string& conversaId,
                                 ControleConversaMensagens* controle);

} // namespace zerezi
