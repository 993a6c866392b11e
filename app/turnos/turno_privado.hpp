#pragma once
// What the sources of the turn engine share and nobody else needs.
#include <chrono>
#include <deque>
#include <string>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

// A one-shot signal whose waiters resume from the main loop, never inside
// the frame that gives it.
class Sinal {
public:
  void dar() const { t_.cancelar(); }
  bool dado() const noexcept { return t_.cancelado(); }
  base::Tarefa<void> esperar() const;

private:
  base::Cancelamento t_;
};

// The pending writes of one session's live message, in request order; each
// keeps the message as it was when the write was asked for.
struct CadeiaDeGravacoes {
  std::deque<Message> pendentes;
  bool gravando = false;
  // Given when the chain runs dry; a new one is made when it fills again.
  Sinal vazia;

  bool ociosa() const { return !gravando && pendentes.empty(); }
};

namespace turnos {

inline constexpr std::chrono::milliseconds kPintura{60};
inline constexpr std::chrono::milliseconds kGravacaoParcial{250};
inline constexpr std::chrono::milliseconds kGuardaDeSilencio{45000};
inline constexpr std::chrono::milliseconds kSilencio{120000};
inline constexpr std::chrono::milliseconds kSilencioZu{240000};

// The text of an answer that ended before it was whole, on the message as a
// part of this type: "silencio" (the server went quiet after its text) or
// "teto" (still cut at the output ceiling after the last continuation).
inline constexpr const char* kParteIncompleta = "resposta_incompleta";

// Yields once to the main loop, so that pending repaints and saves run.
base::Tarefa<void> cederAoLaco();

// The row of a message, encoded on a worker: a long answer's JSON would
// hold the main loop.
base::Tarefa<Linha> linhaFora(Message mensagem);

} // namespace turnos
} // namespace zerezi

#include <vector>

#include "data/registros/conversation.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

// What the driver hands the stream listener for one pass of an answer. The
// live message is the session's; the answer text lives in the session too.
struct EntradaDaEscuta {
  Conversation conversa;
  std::string idDaPergunta;
  std::string systemPrompt;
  ProviderProfile perfil;
  std::vector<OutMessage> contexto;
  std::string modelo;
  std::string chave;
  std::vector<FerramentaSpec> ferramentas;
  // The turn plans: its tools may only read.
  bool modoPlano = false;
  // The person's last message of the turn, as they wrote it: the context's
  // last user entry may be a continuation or a hand-over note instead.
  std::string pedido;
};

} // namespace zerezi
