// The HTTP transport of the executor protocol.
#include <libsoup/soup.h>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/missoes/executores_externos.hpp"
#include "core/missoes/executores_externos_privado.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::ordered_json;

namespace {

base::Tarefa<ordered_json> chamarPorHttp(LerSegredoDoExecutor lerSegredo, std::string endpoint, std::string metodo,
                                         ordered_json corpo, std::string referencia) {
  // Checked here as well as in the configuration: a token never travels in
  // the clear beyond this computer.
  const auto uri = lerUriDoExecutor(endpoint);
  if (!uri || uri->host.empty()) throw FalhaDeFormatoDoExecutor(t("Executor sem nome ou endpoint."));
  if (uri->esquema != "https" && !(uri->esquema == "http" && hostDoProprioAparelho(uri->host)))
    throw FalhaDeFormatoDoExecutor(t("Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho."));
  // Ends the whole call (connection, head and body) once the limit passes.
  base::Cancelamento fim;
  transporte::Prazo prazo(kPrazoChamadaExecutor, fim);
  // A session of its own, dropped (its connections aborted) when the call ends.
  transporte::ClienteHttp cliente(kPrazoConexaoExecutor);
  transporte::PedidoHttp pedido("POST", endpoint, fim);
  // A redirect would carry the token to an address nobody configured.
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  pedido.cabecalho("accept", "application/json");
  if (!base::aparar(referencia).empty()) {
    std::optional<std::string> segredo;
    if (lerSegredo) {
      auto leitura = lerSegredo(referencia);
      segredo = co_await std::move(leitura);
    }
    const std::string token = segredo ? base::aparar(*segredo) : std::string();
    if (token.empty()) throw FalhaDeEstadoDoExecutor(t("Credencial do executor indisponível no cofre."));
    pedido.cabecalho("authorization", "Bearer " + token);
  }
  corpo["method"] = metodo;
  pedido.corpo(corpo.dump(), "application/json; charset=utf-8");

  std::string texto;
  int status = 0;
  try {
    auto envio = transporte::sendOrThrow(cliente, pedido, kPrazoChamadaExecutor);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    status = resposta.status();
    auto pedacos = resposta.pedacos(65536);
    while (auto pedaco = co_await pedacos.proximo()) {
      texto += *pedaco;
      // Stop reading at once: an executor may not fill this computer's memory.
      if (texto.size() > kLimiteRespostaExecutor)
        throw FalhaDeEstadoDoExecutor(t("Resposta do executor excedeu 1 MB."));
    }
  } catch (const base::TarefaCancelada&) {
    if (!prazo.esgotado()) throw;
    throw LlmException(t(transporte::kTextoDemorou), {.tipo = "rede"});
  }
  if (!base::utf8SemReparo(texto)) throw FalhaDeFormatoDoExecutor(t("Resposta do executor não é um objeto."));
  if (status < 200 || status > 299)
    throw FalhaDeEstadoDoExecutor(preencher(t("Executor respondeu HTTP {n}."), {{"n", std::to_string(status)}}));
  ordered_json j = base::campo::deFora<ordered_json>(texto);
  if (!j.is_object()) throw FalhaDeFormatoDoExecutor(t("Resposta do executor não é um objeto."));
  co_return j;
}

} // namespace

TransporteExecutorExterno transporteHttpExecutorExterno(LerSegredoDoExecutor lerSegredo) {
  return [lerSegredo = std::move(lerSegredo)](std::string endpoint, std::string metodo, ordered_json corpo,
                                              std::string referencia) {
    return chamarPorHttp(lerSegredo, std::move(endpoint), std::move(metodo), std::move(corpo), std::move(referencia));
  };
}

} // namespace zerezi
