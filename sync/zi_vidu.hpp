#pragma once
// Client of the maker's account service: the request frame every endpoint
// goes through.
#include <chrono>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

typedef struct _SoupSession SoupSession;

namespace zerezi {

enum class ZuContaDisponibilidade { disponivel, recusada, indisponivel };

// The service's base address: ZEREZI_SERVICO_URL when set (tests point it at
// a loopback fake), read once, else the maker's address.
const std::string& enderecoBaseDoServico();

// "/a/b" from segments, each percent-encoded whole: identifiers from the
// service may carry "/", "?", "#" or "..".
std::string caminhoCodificado(std::initializer_list<std::string_view> segmentos);

// The message shown for a 409 on `caminho`.
std::string textoDoConflito(std::string_view caminho, std::string_view mensagem);

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;
using Consulta = std::map<std::string, std::string>;

struct OpcoesDoEnvio {
  const nlohmann::json* body = nullptr;
  Cabecalhos cabecalhos;
  std::optional<std::string> corpoSerializado; // sent unchanged, wins over body
  std::optional<std::string> ifMatch;
};

class ZiVidu {
public:
  static constexpr std::chrono::milliseconds limitePadrao{20000};

  // `cliente`, when given, is shared: used by every request and never closed
  // here. `cancelamento` aborts requests in flight.
  ZiVidu(std::string baseAddress, std::string chave,
         std::chrono::milliseconds limite = limitePadrao, SoupSession* cliente = nullptr,
         std::optional<base::Cancelamento> cancelamento = std::nullopt);
  ~ZiVidu();
  ZiVidu(const ZiVidu& o);
  ZiVidu& operator=(const ZiVidu&) = delete;

  // `path` starts with "/" and is already encoded (build it with
  // caminhoCodificado); `query` values are form-encoded here and replace any
  // query written into `path`.
  std::string _url(std::string_view path, const std::optional<Consulta>& query = std::nullopt) const;
  std::string _urlNuvem(std::string_view path) const;
  Cabecalhos _headers(const std::optional<std::string>& ifMatch = std::nullopt) const;

  // The reply as a JSON object; non-object replies come wrapped as {"data": …}.
  // Fails with LlmException; a decoding failure of a success passes through.
  base::Tarefa<nlohmann::json> _send(std::string method, std::string address,
                                     OpcoesDoEnvio opcoes = {}) const;

  // Never fails.
  base::Tarefa<ZuContaDisponibilidade> sondarConta() const;

  const std::string& baseAddress() const noexcept { return base_; }
  std::chrono::milliseconds limite() const noexcept { return limite_; }

private:
  std::string base_;
  std::string chave_;
  std::chrono::milliseconds limite_;
  SoupSession* cliente_ = nullptr;
  std::optional<base::Cancelamento> cancelamento_;
};

} // namespace zerezi
