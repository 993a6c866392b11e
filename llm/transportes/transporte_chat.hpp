#pragma once
// Pieces the three streaming transports share (sources only).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi::transporte {

using ojson = nlohmann::ordered_json;

// Said instead of an image the model already saw.
inline constexpr const char* kNotaImagemOmitida =
    "[imagem já vista antes; omitida para economizar contexto — peça de novo se precisar olhar outra vez]";

// Fields are read through base::campo; these two add what only the transports need.
namespace campo = base::campo;
using campo::membro;
inline bool membroPresente(const ojson& objeto, const char* chave) { return membro(objeto, chave) != nullptr; }
inline const ojson* membroDoTipo(const ojson& objeto, const char* chave, ojson::value_t tipo) {
  const ojson* v = membro(objeto, chave);
  return v && v->type() == tipo ? v : nullptr;
}
// A JSON text that never throws on ill-formed UTF-8.
inline std::string codificar(const ojson& v) { return v.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// A POST with an empty body, aborted when the options' cancellation fires.
PedidoHttp pedidoHttpDeChat(const std::string& endereco, const ChatOptions& options);

// (message index, result index) of the tool results whose images still go
// to the model as images: the 4 most recent since the person's last message.
std::set<std::pair<std::size_t, std::size_t>> resultadosComImagemQueViajam(const std::vector<OutMessage>& mensagens);

// Who to name in a failure text: the profile's name (its host when it has
// none), empty for the maker's service.
std::string provedorDoPerfil(const ProviderProfile& profile);

// The value after "data:" of a server-sent-event line, trimmed, as a view
// into the line; empty when the line carries none.
std::string_view dadoDaLinha(std::string_view linha);

// The events a line reader makes of a streamed body, ending early once the
// reader saw the provider's own end. The lines of a chunk are read as views
// into it, their events handed on after the chunk; a line that raises ends
// the stream after the events of the lines before it. `leitor` and
// `resposta` must outlive the stream.
template <typename Leitor>
base::Fluxo<LlmEvent> eventosDasLinhas(RespostaEmFluxo& resposta, Leitor& leitor) {
  std::vector<LlmEvent> eventos;
  DivisorDeLinhas divisor;
  std::exception_ptr falha;
  auto lerLinha = [&](std::string_view linha) {
    if (falha || leitor.acabou()) return;
    try {
      leitor.linha(linha, eventos);
    } catch (...) {
      falha = std::current_exception();
    }
  };
  auto pedacos = resposta.pedacos();
  bool fimDoProvedor = false;
  while (auto pedaco = co_await pedacos.proximo()) {
    eventos.clear();
    divisor.alimentar(*pedaco, lerLinha);
    for (auto& e : eventos) co_yield std::move(e);
    if (falha) std::rethrow_exception(falha);
    if (leitor.acabou()) {
      fimDoProvedor = true;
      break;
    }
  }
  eventos.clear();
  if (!fimDoProvedor) divisor.terminar(lerLinha);
  for (auto& e : eventos) co_yield std::move(e);
  if (falha) std::rethrow_exception(falha);
  eventos.clear();
  leitor.terminar(eventos);
  for (auto& e : eventos) co_yield std::move(e);
}

// A chat request on a client of its own, the reply's head arrived.
struct EnvioDeChat {
  std::unique_ptr<ClienteHttp> cliente;
  RespostaEmFluxo resposta;
};
// Marks the step for the stall watchdog, encodes the body off the loop and
// sends it; the request is aborted with the options' cancellation.
base::Tarefa<EnvioDeChat> enviarChat(ojson corpo, std::string endereco, CabecalhosDoProvedor cabecalhos,
                                     const ChatOptions& options);

// A failed reply's body read whole and raised with the status alone.
base::Tarefa<void> falharComOCorpo(RespostaEmFluxo& resposta, std::string provedor);

// A chat whose reply is read line by line by a `Leitor` made from the
// provider's name; a failed status raises with the status alone.
template <typename Leitor>
base::Fluxo<LlmEvent> eventosDoChat(ojson corpo, std::string endereco, CabecalhosDoProvedor cabecalhos,
                                    ChatOptions options, std::string provedor) {
  auto envio = enviarChat(std::move(corpo), std::move(endereco), std::move(cabecalhos), options);
  EnvioDeChat enviado = co_await std::move(envio);
  if (enviado.resposta.status() > 399) {
    auto falha = falharComOCorpo(enviado.resposta, provedor);
    co_await std::move(falha);
  }
  Leitor leitor(provedor);
  auto eventos = eventosDasLinhas(enviado.resposta, leitor);
  while (auto e = co_await eventos.proximo()) co_yield std::move(*e);
}

} // namespace zerezi::transporte
