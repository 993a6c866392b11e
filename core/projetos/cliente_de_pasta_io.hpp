#pragma once
// The HTTP exchange under the folder client: one request with the limits of
// the protocol, and its body read in chunks under a byte cap and a deadline.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <libsoup/soup.h>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"

namespace zerezi {

struct ClienteDePasta::Pedido {
  std::string metodo;
  std::string caminho;
  std::vector<std::pair<std::string, std::string>> consulta;
  std::optional<std::string> corpo;
  const char* tipo = "application/octet-stream";
  std::chrono::milliseconds limiteResposta{20000};
  // Opening and the response headers together, when set.
  std::optional<std::chrono::milliseconds> limiteTotal;
  std::optional<std::string> chave; // sent as the bearer token
};

// A response whose headers arrived; the body is still to be read.
struct ClienteDePasta::Resposta {
  base::ObjetoG<SoupSession> sessao; // the body is read after its client may be gone
  base::ObjetoG<SoupMessage> msg;
  base::ObjetoG<GInputStream> corpo;
  int status = 0;
  std::shared_ptr<bool> fechado; // its client's, set once it is closed

  std::string cabecalho(const char* nome) const;
  std::optional<std::int64_t> tamanhoDeclarado() const;
};

namespace cliente_de_pasta_io {

// The connection itself failed: refused, unreachable, or too slow to open.
class FalhaDeConexao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws the ErroDePasta of a folder closed on this device.
[[noreturn]] void falhaDaPastaFechada();

// A session whose connections take at most 6 seconds to open.
SoupSession* novaSessao();
// The error's message; frees the error.
std::string mensagemDoErro(GError* erro);
// "http://host:port/path?query", the query form-encoded.
std::string url(const std::string& host, int porta, const std::string& caminho,
                const std::vector<std::pair<std::string, std::string>>& consulta);

// Sends and waits for the response headers; any status comes back.
base::Tarefa<ClienteDePasta::Resposta> enviar(SoupSession* sessao, std::string host, int porta, ClienteDePasta::Pedido pedido);

struct LimitesDoCorpo {
  std::optional<std::size_t> maxBytes;
  std::optional<std::chrono::steady_clock::time_point> fim;
  const char* codigoDoPrazo = "";
  // Throws; called when the bytes would pass `maxBytes`.
  std::function<void()> acimaDoLimite;
};
base::Tarefa<std::string> lerCorpo(ClienteDePasta::Resposta& resposta, LimitesDoCorpo limites);
// Stops the body, waiting at most a second and ignoring errors.
base::Tarefa<void> pararCorpo(ClienteDePasta::Resposta& resposta);

} // namespace cliente_de_pasta_io
} // namespace zerezi
