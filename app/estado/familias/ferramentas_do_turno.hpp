#pragma once
// The turn's side of the model's tool calls: the executor the tool loop
// calls, its checks, and the tools and media kept at the end of a stream.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

struct EntradaDaEscuta;
struct FerramentaIntercalada;
struct ImagemEncontrada;
struct SessaoDeConversa;
class ExecucoesDoTurno;

class FerramentasDoTurno : public FamiliaDoEstado<FerramentasDoTurno> {
public:
  // The tool executions of one listener: its cycle executor, checks and
  // closing. Captures owner, project and plan flag now.
  std::shared_ptr<ExecucoesDoTurno> _execucoesDoTurno(SessaoDeConversa& sessao, const EntradaDaEscuta& entrada);

  // Stores the images the service generated during the stream and attaches
  // them to the message as image parts.
  base::Tarefa<void> _anexarImagensGeradas(SessaoDeConversa& sessao, Message& mensagem);
  // Removes the Markdown links to those addresses from the text parts.
  void tirarMarkdownDaImagem(Message& mensagem, const std::vector<std::string>& enderecos);
  // Binds each generated image to the action that produced it; stops
  // touching the message once `descartada` is cancelled.
  base::Tarefa<void> _vincularMidiasGeradasAsAcoes(Message& mensagem, std::vector<ImagemEncontrada> imagens,
                                                   std::map<std::string, std::pair<bool, std::string>> detalhes,
                                                   base::Cancelamento descartada = {});

  // Confirmed results of calls with effects of each conversation's latest
  // answer, by durable signature: another pass of the same answer (a
  // continuation, a retry, another engine) gets them instead of a rerun.
  struct EfeitosDaResposta {
    std::string mensagemId;
    std::map<std::string, RespostaFerramenta> porAssinatura;
  };
  std::map<std::string, EfeitosDaResposta> efeitosProtegidos;
};

// The family inside the one state, for callers that include only this header.
FerramentasDoTurno& ferramentasDoTurno(AppState& estado);
const FerramentasDoTurno& ferramentasDoTurno(const AppState& estado);

// Announced tools that never produced an action become actions of the
// message, ok or not as the stream ended.
void preservarFerramentasAnunciadas(Message& mensagem, const std::vector<FerramentaIntercalada>& anunciadas, bool ok);

} // namespace zerezi
