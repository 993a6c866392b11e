#pragma once
// The start of the messages-window process: one inbox conversation of the
// main process in a window of its own, driven over the loopback link.
#include <functional>
#include <memory>

#include "base/tarefa.hpp"
#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "mensagens/janela/fechamento_janela_mensagens.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"

namespace motor {
class Aplicativo;
}

namespace zerezi {

struct DependenciasDaJanelaMensagens {
  // Ends the process; tests keep the code instead.
  std::function<void(int)> sair;
  // Connects the remote controller; ControleConversaRemoto::conectar by default.
  std::function<base::Tarefa<std::unique_ptr<ControleConversaRemoto>>(ConfiguracaoJanelaMensagens)> conectar;
  // The window as the close guard sees it; the window-management client by default.
  std::optional<AcessoDaJanela> janela;
};

// Runs until the window is shown, or until the process is told to end: with
// exit code 70 when the start fails, 0 when the window cannot be destroyed
// on closing.
base::Tarefa<void> _iniciarJanelaMensagens(motor::Aplicativo* app, ConfiguracaoJanelaMensagens config,
                                           DependenciasDaJanelaMensagens deps = {});

// The running window's pieces, for the entry and for tests; nullptr before a start.
ControleConversaRemoto* controleDaJanelaMensagens();
FechamentoJanelaMensagens* fechamentoDaJanelaMensagens();

} // namespace zerezi
