#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"
#include "llm/llm_exception.hpp"
#include "llm/llm_transport.hpp"
#include "llm/transporte_http.hpp"

namespace zerezi {

GeminiTransport::GeminiTransport(std::string versao) : versao_(std::move(versao)) {}

std::string GeminiTransport::_base(const ProviderProfile& profile) { return transporte::semBarrasNoFim(profile.baseUrl); }

base::Tarefa<std::vector<std::string>> GeminiTransport::models(std::string apiKey, ProviderProfile& profile) {
  // Only the first page is read.
  const std::string endereco = _base(profile) + "/models?pageSize=200";
  auto pedido = transporte::pedirTexto("GET", endereco, {{"x-goog-api-key", apiKey}});
  transporte::RespostaHttp r = co_await std::move(pedido);
  if (r.status > 399) throw LlmException(humanError(r.status, r.corpo), {.status = r.status});

  const auto corpo = nlohmann::json::parse(r.corpo);
  std::vector<std::string> ids;
  const auto& objeto = corpo.get_ref<const nlohmann::json::object_t&>();
  if (auto it = objeto.find("models"); it != objeto.end() && !it->second.is_null()) {
    for (const auto& m : it->second.get_ref<const nlohmann::json::array_t&>()) {
      if (auto metodos = m.find("supportedGenerationMethods"); metodos != m.end() && !metodos->is_null()) {
        const auto& lista = metodos->get_ref<const nlohmann::json::array_t&>();
        if (std::find(lista.begin(), lista.end(), nlohmann::json("generateContent")) == lista.end()) continue;
      }
      auto nome = m.find("name");
      if (nome == m.end() || nome->is_null()) continue;
      std::string texto = nome->is_string() ? nome->get<std::string>() : nome->dump();
      if (texto.starts_with("models/")) texto.erase(0, 7);
      if (!texto.empty()) ids.push_back(std::move(texto));
    }
  }
  std::sort(ids.begin(), ids.end());
  co_return ids;
}

// Replaced by the streaming transport.
base::Fluxo<LlmEvent> GeminiTransport::chat(std::string, std::vector<OutMessage>, std::string, ChatOptions, ProviderProfile,
                                   PedidoDeChat) {
  co_yield LlmEvent::error("ainda não implementado");
}

} // namespace zerezi
