#pragma once
// A terminal attached over a WebSocket to an SSH session the account service
// keeps open on its own servers, so what runs there goes on while this device
// is off. It is the person's alone: not in the registry, no command runs, its
// output goes only to its own screen buffer. Detaching leaves the session
// running; the next attachment continues where it was.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/cancelamento.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _SoupSession SoupSession;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace zerezi {

class EmuladorDeTerminal;
class EntregaAoTerminal;

enum class EstadoDaNuvem { conectando, ligado, caido };

class NuvemTerminal : public base::Ouvivel {
public:
  // Nothing is opened yet.
  NuvemTerminal(std::string chave, std::string enderecoBase, std::string conexaoId);
  ~NuvemTerminal() override;
  NuvemTerminal(const NuvemTerminal&) = delete;
  NuvemTerminal& operator=(const NuvemTerminal&) = delete;

  // ws or wss (for an https base) on the base's host and explicit port, at
  // "/ssh-nuvem/ws". Throws std::invalid_argument for a base that does not parse.
  std::string _wsUri() const;

  // Opens the WebSocket and attaches. Never throws: a failure shows as
  // `caido` and schedules another attempt.
  base::Tarefa<void> conectar();
  // Detaches for good: no more attempts; ends once the socket has closed.
  base::Tarefa<void> desanexar();
  // Drops pending output, detaches without waiting, and tells no listener again.
  void dispose();

  EstadoDaNuvem estado() const { return estado_; }
  const std::string& erro() const { return erro_; }
  bool desanexado() const { return desanexado_; }
  int tentativas() const { return tentativas_; }
  EmuladorDeTerminal& emulador() { return *emulador_; }

  // 2 s times the attempt, the attempt held within 1..6.
  static std::chrono::milliseconds esperaParaReconectar(int tentativa);
  // The pause before attempt n; tests shorten it.
  std::function<std::chrono::milliseconds(int)> esperaDaReconexao = esperaParaReconectar;

  // A frame from the server, as text.
  void _chegou(std::string_view texto);
  // The connection ended or failed.
  void _caiu();
  void _agendarReconexao();
  // Retries scheduled and not yet finished.
  std::size_t _reconexoesPendentes() const { return tarefas_.emAndamento(); }

private:
  EntregaAoTerminal& entrega();
  void notificar();
  void enviar(const std::string& quadro);
  // Stops listening and hands the socket over to be closed.
  void soltarCanal(bool fechar = true);
  void soltarSemEsperar();
  base::Tarefa<void> reconectarDepois(std::chrono::milliseconds espera);
  static void aoReceber(SoupWebsocketConnection*, int tipo, void* dados, void* eu);
  static void aoFechar(SoupWebsocketConnection*, void* eu);
  static void aoErrar(SoupWebsocketConnection*, void* erro, void* eu);

  std::string chave_;
  std::string base_;
  std::string conexaoId_;
  std::unique_ptr<EmuladorDeTerminal> emulador_;
  std::unique_ptr<EntregaAoTerminal> entrega_;
  // Held, never aborted: a socket still closing keeps it too.
  SoupSession* sessao_ = nullptr;
  SoupWebsocketConnection* canal_ = nullptr;
  EstadoDaNuvem estado_ = EstadoDaNuvem::conectando;
  std::string erro_;
  bool desanexado_ = false;
  bool descartado_ = false;
  int tentativas_ = 0;
  // Raised by every attempt and by detaching: an attempt that resumes to
  // another value drops the socket it got.
  std::uint64_t geracao_ = 0;
  // Cancels the attempt opening now.
  std::optional<base::Cancelamento> abrindo_;
  // Cancelled when the last socket handed over to close has closed.
  std::optional<base::Cancelamento> fechado_;
  // Last: its tasks go before the fields they use.
  base::EscopoDeTarefas tarefas_;
};

} // namespace zerezi
