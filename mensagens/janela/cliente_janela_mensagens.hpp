#pragma once
// The messages window's end of the link: numbers the commands, sends them one
// after another to the main process, polls for each result and always hands
// back a response. It never retries, and it closes for good as soon as the
// link misbehaves, since after a broken exchange a command's fate is unknown.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/tarefa.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"
#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {

class ClienteJanelaMensagens {
public:
  static constexpr std::chrono::milliseconds kLimiteDaTroca{5000};
  static constexpr std::chrono::milliseconds kIntervaloDoResultado{500};
  static constexpr int kMaximoPendentes = 8;

  using Relogio = std::function<std::chrono::steady_clock::time_point()>;

  explicit ClienteJanelaMensagens(ConfiguracaoJanelaMensagens configuracao, Relogio relogio = {});
  ~ClienteJanelaMensagens();
  ClienteJanelaMensagens(const ClienteJanelaMensagens&) = delete;
  ClienteJanelaMensagens& operator=(const ClienteJanelaMensagens&) = delete;

  // Throws at once, queuing nothing, when the request cannot be built
  // (ErroProtocoloJanelaMensagens `protocolo`/`sequencia`) or its body would
  // pass 262,144 bytes (`tamanho`); every other outcome is a response, and
  // the task never fails.
  base::Tarefa<RespostaJanelaMensagens> executar(ComandoJanelaMensagens comando, JsonJanela argumentos = JsonJanela::object());
  // Whether the main process still serves this window; a failed pulse also
  // closes the client.
  base::Tarefa<bool> pulso();
  // Idempotent; breaks the exchanges under way.
  void fechar();
  bool fechado() const;
  std::int64_t ultimoSeq() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace zerezi
