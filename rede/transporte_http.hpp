#pragma once
// The one send step of every HTTP request: a request on a client, the reply
// read whole as text or streamed. Connection failures become LlmException; a
// status of 400 or more comes back as a normal reply.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;
typedef struct _GInputStream GInputStream;

namespace zerezi::transporte {

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

struct RespostaHttp {
  int status = 0;
  std::string corpo;
};

inline constexpr std::chrono::milliseconds kLimiteDaResposta{120000};

// Texts of the send step; shown as they are.
inline constexpr const char* kTextoDemorou = "A resposta demorou demais e foi encerrada. Tente de novo.";

// A deadline that cancels `fim` when it runs out, on the main loop; removed
// with the frame that holds it.
class Prazo {
public:
  Prazo(std::chrono::milliseconds limite, base::Cancelamento fim);
  ~Prazo();
  Prazo(const Prazo&) = delete;
  Prazo& operator=(const Prazo&) = delete;
  bool esgotado() const noexcept { return esgotado_; }

private:
  static int vencer(void* p);
  base::Cancelamento fim_;
  unsigned int id_ = 0;
  bool esgotado_ = false;
};

// One request on a client of its own, the reply read whole within `limite`.
base::Tarefa<RespostaHttp> pedirTexto(std::string metodo, std::string endereco, Cabecalhos cabecalhos,
                                      std::chrono::milliseconds limite = kLimiteDaResposta);

// The base address trimmed, without trailing "/".
std::string semBarrasNoFim(std::string_view base);

// ---- streamed requests ----

// The client factory every request goes through; tests may replace it.
using FabricaDeClientes = std::function<SoupSession*()>;
FabricaDeClientes& clienteHttp();

// One client per request or streamed answer, closed (its connections
// aborted) when dropped, on success and on failure alike.
class ClienteHttp {
public:
  ClienteHttp();
  // Each read or write that waits longer than `inatividade` fails the request.
  explicit ClienteHttp(std::chrono::seconds inatividade);
  // Sends on `compartilhado`, which stays open when this is dropped; nullptr
  // makes a client of its own.
  explicit ClienteHttp(SoupSession* compartilhado);
  // Takes over `sessao` and its reference, closed when dropped as one of its own.
  static std::unique_ptr<ClienteHttp> adotar(SoupSession* sessao);
  ~ClienteHttp();
  ClienteHttp(const ClienteHttp&) = delete;
  ClienteHttp& operator=(const ClienteHttp&) = delete;
  SoupSession* sessao() const noexcept { return sessao_; }

private:
  ClienteHttp(SoupSession* sessao, bool proprio) : sessao_(sessao), proprio_(proprio) {}
  SoupSession* sessao_;
  bool proprio_ = true;
};
std::unique_ptr<ClienteHttp> newClient();

// A request being built: a POST (or other) message with its headers, body
// and the token that aborts it.
class PedidoHttp {
public:
  PedidoHttp(const std::string& metodo, const std::string& endereco,
             std::optional<base::Cancelamento> aborto = std::nullopt);
  ~PedidoHttp();
  PedidoHttp(PedidoHttp&& o) noexcept;
  PedidoHttp& operator=(PedidoHttp&&) = delete;
  PedidoHttp(const PedidoHttp&) = delete;

  void cabecalho(const std::string& nome, const std::string& valor);
  void cabecalhos(const Cabecalhos& lista);
  void corpo(std::string texto, const char* tipo = "application/json");

  SoupMessage* msg() const noexcept { return msg_; }
  const std::optional<base::Cancelamento>& aborto() const noexcept { return aborto_; }
  std::string host() const;
  // The path of the address, as it goes on the wire.
  std::string caminho() const;

private:
  SoupMessage* msg_;
  std::optional<base::Cancelamento> aborto_;
};

// A reply whose head has arrived; its body is still to be read.
class RespostaEmFluxo {
public:
  RespostaEmFluxo(SoupMessage* msg, GInputStream* corpo, std::optional<base::Cancelamento> aborto);
  ~RespostaEmFluxo();
  RespostaEmFluxo(RespostaEmFluxo&& o) noexcept;
  RespostaEmFluxo& operator=(RespostaEmFluxo&&) = delete;
  RespostaEmFluxo(const RespostaEmFluxo&) = delete;

  int status() const;
  // A response header by name, without regard to case; empty when absent.
  std::string cabecalho(const char* nome) const;
  // The media type of the body, without its parameters; empty when absent.
  std::string tipoDoConteudo() const;
  // The whole body as text (lenient UTF-8 is the reader's business).
  base::Tarefa<std::string> lerTudo();
  // The raw body in chunks as they arrive, at most `tamanho` bytes each.
  base::Fluxo<std::string> pedacos(std::size_t tamanho = 16384);
  // The next bytes of the body, at most `n`, into `destino`, without an
  // allocation per read; 0 at the end. A reader dropped mid-read is safe.
  base::Tarefa<std::size_t> lerEm(char* destino, std::size_t n);

private:
  SoupMessage* msg_;
  GInputStream* corpo_;
  std::optional<base::Cancelamento> aborto_;
};

// Sends one request and returns once the reply head has arrived, within
// `limite`. A status of 400 or more is a normal reply. Network failures
// become LlmException with `tipo` "rede"; the limit raises the time-out text.
base::Tarefa<RespostaEmFluxo> sendOrThrow(ClienteHttp& cliente, PedidoHttp& pedido,
                                          std::chrono::milliseconds limite = kLimiteDaResposta);

// Sends one request and reads the reply whole, within `limite`; the request's
// token aborts it. Failures as sendOrThrow, with `textoDoPrazo` for the limit.
base::Tarefa<RespostaHttp> pedirTexto(ClienteHttp& cliente, PedidoHttp& pedido,
                                      std::chrono::milliseconds limite = kLimiteDaResposta,
                                      const char* textoDoPrazo = kTextoDemorou);

// Splits bytes into text lines at LF, CR or CR LF (terminators dropped),
// across chunk boundaries; malformed UTF-8 becomes U+FFFD. The work per
// chunk is proportional to the chunk, never to what came before. A line
// whole inside its chunk and already valid is handed on as a view into the
// chunk, without a copy.
class DivisorDeLinhas {
public:
  // Calls `porLinha(std::string_view)` for each line; the view lives until
  // the call returns.
  template <typename F>
  void alimentar(std::string_view bytes, F&& porLinha);
  // The unterminated rest, if any.
  template <typename F>
  void terminar(F&& porLinha);

  void alimentar(std::string_view bytes, std::vector<std::string>& linhas) {
    alimentar(bytes, [&linhas](std::string_view l) { linhas.emplace_back(l); });
  }
  void terminar(std::vector<std::string>& linhas) {
    terminar([&linhas](std::string_view l) { linhas.emplace_back(l); });
  }

private:
  // Where the line starting at `i` breaks (LF or CR), or the end.
  static std::size_t fimDaLinha(std::string_view bytes, std::size_t i);
  // `linha`, or its repair in `reparo_`; a NUL byte is kept as it is.
  std::string_view valida(std::string_view linha);
  // The rest of the pending line moved to `junta_`, so that a handler that
  // throws leaves nothing half-kept.
  std::string_view juntar(std::string_view fim);

  std::string parcial_;
  std::string junta_;
  std::string reparo_;
  bool depoisDeCr_ = false;
};

template <typename F>
void DivisorDeLinhas::alimentar(std::string_view bytes, F&& porLinha) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  if (depoisDeCr_ && n > 0) {
    if (bytes[0] == '\n') i = 1;
    depoisDeCr_ = false;
  }
  while (i < n) {
    const std::size_t fim = fimDaLinha(bytes, i);
    if (fim == n) {
      parcial_.append(bytes.substr(i));
      return;
    }
    const std::string_view pedaco = bytes.substr(i, fim - i);
    const bool cr = bytes[fim] == '\r';
    i = fim + 1;
    if (cr) {
      if (i < n) {
        if (bytes[i] == '\n') ++i;
      } else {
        depoisDeCr_ = true;
      }
    }
    porLinha(valida(parcial_.empty() ? pedaco : juntar(pedaco)));
  }
}

template <typename F>
void DivisorDeLinhas::terminar(F&& porLinha) {
  depoisDeCr_ = false;
  if (!parcial_.empty()) porLinha(valida(juntar({})));
}
// The lines of a streamed body, for server-sent events.
base::Fluxo<std::string> sseLines(RespostaEmFluxo& resposta);

} // namespace zerezi::transporte
