#pragma once
// What the person does to a stored message: regenerate, edit and resend,
// delete, edit a block, rate.
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class OperacoesDeMensagem : public FamiliaDoEstado<OperacoesDeMensagem> {
public:
  // The open conversation streams or has prompts waiting in its queue.
  bool ocupadaParaOperacoes() const;

  // Answers the open conversation's last question again in place of the
  // answers after it. Does nothing while the conversation is busy, or when no
  // question is left to answer. With `aguardarConclusao` it completes when
  // the new turn is over, else once the turn has started.
  base::Tarefa<void> regenerate(bool aguardarConclusao = true);
  // Sends `novoTexto`, with the message's other parts, in place of a question
  // of the open conversation and of everything after it.
  base::Tarefa<void> editAndResend(Message mensagem, std::string novoTexto, bool aguardarConclusao = true);
  // False, with nothing deleted, for the answer a running turn still writes.
  base::Tarefa<bool> deleteMessage(std::string mensagemId);
  // Replaces the content of the `indice`-th prose block holding `textoAntigo`
  // in a finished answer. True when done or when nothing had to change.
  base::Tarefa<bool> editarBlocoDeTextoDaMensagem(std::string textoAntigo, std::string conversaId,
                                                   std::string mensagemId, std::string novoTexto, int indice);
  // "up" or "down" on a finished answer; the reason counts only for "down"
  // and only when it is a known one. True when the rating was stored.
  base::Tarefa<bool> avaliarResposta(Message mensagem, std::string avaliacao, std::string motivo = {});

private:
  // The rating events on their way to the account service.
  base::EscopoDeTarefas avaliacoes_;
};

// The family inside the one state, for callers that include only this header.
OperacoesDeMensagem& operacoesDeMensagem(AppState& estado);
const OperacoesDeMensagem& operacoesDeMensagem(const AppState& estado);

} // namespace zerezi
