#pragma once
// Popping an inbox conversation out into a messages window: in the main
// process, a local controller and a parent relay serving that one window,
// and the window's process started through the floating-window service.
#include <functional>
#include <string>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "base/tarefa.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ControleConversaLocal;
struct PreparoDaJanelaFilha;

// What the opening keeps of the relay that serves its window.
struct LigacaoDaJanelaMensagens {
  ConfiguracaoJanelaMensagens configuracao;
  // The relay is carrying out a command the window sent.
  std::function<bool()> emAtividade;
  // Stops serving the window for good; commands still waiting are answered
  // as revoked.
  std::function<base::Tarefa<void>()> revogar;
};

// Starts the relay for one window: `valida` is asked before every command.
using AbrirRelayDaJanelaMensagens = std::function<base::Tarefa<LigacaoDaJanelaMensagens>(
    std::function<bool()> valida, AparenciaJanelaConversa aparencia, ControleConversaLocal& controle)>;
// The link's parent relay by default; tests put a stand-in.
void usarRelayDaJanelaMensagens(AbrirRelayDaJanelaMensagens abrir);

// How a window serving `configuracao` is started: its options, and the key
// through the inherited pipe.
PreparoDaJanelaFilha preparoDaJanelaMensagens(const ConfiguracaoJanelaMensagens& configuracao);

// `origem` is a widget of the asking screen; the opening fails when it is no
// longer shown. `indisponivel` inside a child window.
base::Tarefa<ResultadoJanelaFlutuante> abrirJanelaMensagens(GtkWidget* origem, std::string conta, std::string conversa);

// The window key's text after "mensagens:": the JSON list of the signed-in
// account, the messaging account and the conversation.
std::string chaveDaJanelaMensagens(const std::string& contaZerezi, const std::string& conta,
                                   const std::string& conversa);

} // namespace zerezi
