#pragma once
// The receiver of the inbox's sealed event queue: one long poll at a time,
// each batch's events opened and applied in order, then acknowledged.
//
// Only events that can never apply are given up (an envelope that does not
// open, a malformed event). Any other failure, the store's above all, stops
// the batch there and leaves the rest unacknowledged, so it comes back.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

// An event that can never apply, whatever is retried: acknowledged and dropped.
class EventoImpossivel : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace fila_de_mensagens {

inline constexpr std::chrono::milliseconds kEntreLotes{250};
inline constexpr std::chrono::milliseconds kDepoisDaFalha{2000};
inline constexpr std::chrono::milliseconds kDepoisDeMuitasFalhas{15000};
inline constexpr std::chrono::seconds kEsperaDoServico{25};
inline constexpr std::chrono::seconds kPrazoDoPedido{40};
inline constexpr double kPresencaSemPrazo = 6.0;

// The pause after `falhas` consecutive failures (1 for the first).
std::chrono::milliseconds esperaDepoisDe(int falhas);

// True for a refusal of the service that does not know this device.
bool ehRecusaDoAparelho(std::exception_ptr erro);
// True for a failure that retrying cannot mend (a bad envelope, a malformed event).
bool nuncaSeAplica(std::exception_ptr erro);

} // namespace fila_de_mensagens

// Who of the account's other users answers which conversation, as the last
// batch said; records expire at their "ate" (seconds since the epoch).
class PresencaDaFila {
public:
  // Replaces everything with the batch's "presenca" (missing: nobody). A
  // record without "ate" holds for 6 s from `agora`.
  void substituir(const nlohmann::json& lote, double agora);
  // Removes what expired; true when something was removed.
  bool expirar(double agora);
  bool vazia() const;
  std::optional<ValorJson> quem(std::string_view conta, std::string_view conversa) const;
  void limpar() { contas_.clear(); }

private:
  std::map<std::string, std::map<std::string, ValorJson, std::less<>>, std::less<>> contas_;
};

// What one batch needs of its state.
struct PortasDoLote {
  // Called once before the first event: the store and the device key; its failure fails the batch.
  std::function<base::Tarefa<void>()> preparar;
  // The event of an envelope; EventoImpossivel (or the envelope's own error) when it never opens.
  std::function<base::Tarefa<nlohmann::json>(std::string envelope)> abrir;
  std::function<base::Tarefa<void>(nlohmann::json evento)> aplicar;
  std::function<base::Tarefa<void>(std::vector<std::int64_t> ids)> confirmar;
  std::function<void(std::string_view linha)> registrar;
};

struct ResultadoDoLote {
  std::optional<std::int64_t> versao;
  bool comEventos = false;
  std::vector<std::int64_t> confirmados;
  // The failure that stopped the batch; what came after it stays unacknowledged.
  std::exception_ptr falha;
};

// The ids of the events of a batch, in order; entries without a numeric id are skipped.
std::vector<std::int64_t> idsDoLote(const nlohmann::json& lote);

// Applies the batch's events in order and acknowledges what is done. A
// failure that can be retried stops the batch and is handed back in
// `falha`, after the acknowledgement of the events done before it (a failed
// preparation or acknowledgement is thrown); `tentativas` counts failures
// per event id.
base::Tarefa<ResultadoDoLote> processarEventosDoLote(nlohmann::json lote, PortasDoLote portas,
                                                     std::map<std::int64_t, int>& tentativas);

// What the receiver loop needs of its state.
struct PortasDoReceptor {
  // The loop goes on while this holds (started, same account, accounts connected).
  std::function<bool()> continuar;
  std::function<bool()> mesmaGeracao;
  std::function<base::Tarefa<void>()> registrar;
  std::function<base::Tarefa<nlohmann::json>()> buscar;
  std::function<base::Tarefa<void>(nlohmann::json lote)> processar;
  std::function<base::Tarefa<void>(std::chrono::milliseconds)> esperar;
};

// Polls until `continuar` fails; failures back off 2 s, 15 s from the sixth in a row.
base::Tarefa<void> receberDaFila(PortasDoReceptor portas);

} // namespace zerezi
