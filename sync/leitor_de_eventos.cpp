#include "sync/leitor_de_eventos.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

bool comeca(std::string_view linha, std::string_view prefixo) { return linha.substr(0, prefixo.size()) == prefixo; }

base::Fluxo<ZuEvent> lerEventos(std::string endereco, transporte::Cabecalhos cabecalhos) {
  // Declared first, so it is closed last: after the line reader and the reply.
  auto cliente = transporte::newClient();
  transporte::PedidoHttp pedido("GET", endereco);
  pedido.cabecalhos(cabecalhos);
  auto envio = transporte::sendOrThrow(*cliente, pedido);
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  if (const int status = resposta.status(); status >= 400) {
    auto leitura = resposta.lerTudo();
    const std::string corpo = co_await std::move(leitura);
    throw LlmException(humanError(status, corpo), {.status = status});
  }
  std::string nome;
  auto linhas = transporte::sseLines(resposta);
  while (auto linha = co_await linhas.proximo()) {
    auto evento = lerLinhaDeEvento(*linha, nome);
    if (evento) co_yield std::move(*evento);
  }
}

} // namespace

std::optional<ZuEvent> lerLinhaDeEvento(std::string_view linha, std::string& nome) {
  if (linha.empty() || linha.front() == ':') return std::nullopt;
  if (comeca(linha, "event:")) {
    nome = base::aparar(linha.substr(6));
    return std::nullopt;
  }
  if (!comeca(linha, "data:")) return std::nullopt;
  const std::string texto = base::aparar(linha.substr(5));
  if (texto.empty()) return std::nullopt;
  auto dados = nlohmann::json::parse(texto, nullptr, false);
  if (dados.is_discarded() || !dados.is_object()) return std::nullopt;
  return ZuEvent(nome, std::move(dados));
}

base::Fluxo<ZuEvent> eventos(const ZiVidu& servico, std::int64_t cursor) {
  // Built now: the stream may outlive `servico`.
  std::string endereco = servico._url("/conversations/events", Consulta{{"cursor", std::to_string(cursor)}});
  transporte::Cabecalhos cabecalhos;
  for (auto& [n, v] : servico._headers()) {
    if (n == "Accept") v = "text/event-stream";
    cabecalhos.emplace_back(std::move(n), std::move(v));
  }
  return lerEventos(std::move(endereco), std::move(cabecalhos));
}

} // namespace zerezi
