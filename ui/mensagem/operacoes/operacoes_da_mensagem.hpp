#pragma once
// What a page does with the message actions that change its conversation:
// "regenerate", "edit" and "delete".
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

bool ehOperacaoDaMensagem(const std::string& acao);

struct PaginaDaOperacao {
  // Where the dialogs and notices sit; once it is gone nothing more shows.
  GtkWidget* tela = nullptr;
  // Follows the end of the message list; called only while `tela` lives.
  std::function<void()> seguir;
};

// Starts the action; a turn it begins runs on in the turn engine.
void operarMensagem(AppState& estado, PaginaDaOperacao pagina, const Message& mensagem, const std::string& acao);

} // namespace zerezi
