#pragma once
// The questions services put to the person in a dialog over the window. The
// services decide when to ask and what an answer means; the screens draw the
// dialogs and start-up installs them. An empty slot asks nobody.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zerezi {

struct PerguntasNaTela {
  // Whether this computer becomes the executor of a conversation driven from
  // another device; closing is a no.
  std::function<base::Tarefa<bool>(GtkWindow* pai, std::string nomeDaConversa)> pareamento;
  // Whether the SSH key may go to the account's vault; none when closed
  // without an answer.
  std::function<base::Tarefa<std::optional<bool>>(GtkWindow* pai)> chaveNaNuvem;
  // Whether a paired device's parallel request that changes something may
  // run here; `texto` says what it will do. Closing is a no.
  std::function<base::Tarefa<bool>(GtkWindow* pai, std::string texto)> pedidoParalelo;
  // "Sair do Zerezi?" while `quantidade` chats work; true to quit.
  std::function<base::Tarefa<bool>(GtkWindow* pai, int quantidade)> saidaDoZerezi;
};

PerguntasNaTela& perguntasNaTela();

} // namespace zerezi
