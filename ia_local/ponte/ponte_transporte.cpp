#include "ia_local/ponte/ponte_transporte.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace credencial_da_ponte {
FonteDaCredencial& fonte() {
  static FonteDaCredencial f;
  return f;
}
} // namespace credencial_da_ponte

void definirFonteDaCredencial(FonteDaCredencial f) { credencial_da_ponte::fonte() = std::move(f); }

base::Tarefa<std::optional<CredencialDaConta>> credencialDaConta() {
  // A copy: the source may be replaced while this one runs.
  FonteDaCredencial f = credencial_da_ponte::fonte();
  if (!f) co_return std::nullopt;
  auto t = f();
  std::optional<CredencialDaConta> c = co_await std::move(t);
  if (c && c->chave.empty()) co_return std::nullopt;
  co_return c;
}

RepasseDaPonte::RepasseDaPonte(std::string baseUrl, std::string chave)
    : baseUrl_(std::move(baseUrl)), chave_(std::move(chave)) {}
RepasseDaPonte::~RepasseDaPonte() = default;

namespace repasse_da_ponte {

// A JSON member written as text: a string as it is, anything else dumped,
// nothing when missing or null.
std::string comoTexto(const JsonDaPonte& objeto, const char* nome) {
  auto it = objeto.find(nome);
  if (it == objeto.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// The answer's object; anything else (no UTF-8, no JSON, no object) is empty.
JsonDaPonte objetoDaResposta(const std::string& corpo) {
  if (!base::utf8SemReparo(corpo) && base::utf8Leniente(corpo) != corpo) return JsonDaPonte::object();
  JsonDaPonte j = JsonDaPonte::parse(corpo, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return JsonDaPonte::object();
  return j;
}

} // namespace repasse_da_ponte

base::Tarefa<JsonDaPonte> RepasseDaPonte::pedir(std::string metodo, std::string caminho,
                                                std::optional<JsonDaPonte> corpo, std::chrono::milliseconds prazo,
                                                std::optional<base::Cancelamento> aborto) {
  // Read now: the client may go away while the request is in flight.
  const std::string endereco = transporte::semBarrasNoFim(baseUrl_) + "/zu/ponte-local" + caminho;
  const std::string autorizacao = "Bearer " + chave_;
  base::Cancelamento fim = aborto ? aborto->filho() : base::Cancelamento();

  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido(metodo, endereco, fim);
  pedido.cabecalho("Authorization", autorizacao);
  if (corpo) {
    pedido.corpo(corpo->dump(-1, ' ', false, JsonDaPonte::error_handler_t::replace), "application/json");
  } else {
    pedido.cabecalho("Content-Type", "application/json");
  }

  auto envio = transporte::sendOrThrow(cliente, pedido, prazo);
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  std::string texto;
  {
    // The body gets its own deadline once the head is in.
    transporte::Prazo prazoDoCorpo(prazo, fim);
    try {
      auto t = resposta.lerTudo();
      texto = co_await std::move(t);
    } catch (const base::TarefaCancelada&) {
      if (!prazoDoCorpo.esgotado()) throw;
      throw LlmException(transporte::kTextoDemorou);
    }
  }
  const int status = resposta.status();
  JsonDaPonte objeto = repasse_da_ponte::objetoDaResposta(texto);
  if (status >= 200 && status <= 299) co_return objeto;
  JsonDaPonte erro = JsonDaPonte::object();
  if (auto it = objeto.find("error"); it != objeto.end() && it->is_object()) erro = *it;
  throw RepasseErro(status, repasse_da_ponte::comoTexto(erro, "type"), repasse_da_ponte::comoTexto(erro, "message"));
}

} // namespace zerezi
