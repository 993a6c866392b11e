#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"
#include "llm/llm_exception.hpp"
#include "llm/llm_transport.hpp"
#include "llm/transporte_http.hpp"

namespace zerezi {

namespace {
constexpr std::string_view kPrefixoOAuth = "sk-ant-oat";
}

AnthropicTransport::AnthropicTransport(std::string versao) : versao_(std::move(versao)) {}

bool AnthropicTransport::porConta(const std::string& key) { return key.starts_with(kPrefixoOAuth); }

CabecalhosDoProvedor AnthropicTransport::_headers(const std::string& key, bool sse) const {
  CabecalhosDoProvedor h;
  h.emplace_back("Content-Type", "application/json");
  if (porConta(key)) {
    h.emplace_back("Authorization", "Bearer " + key);
    h.emplace_back("anthropic-beta", "oauth-2025-04-20");
  } else {
    h.emplace_back("x-api-key", key);
  }
  h.emplace_back("anthropic-version", "2023-06-01");
  if (sse) h.emplace_back("Accept", "text/event-stream");
  h.emplace_back("User-Agent", "ChatZereziIA/" + versao_);
  return h;
}

base::Tarefa<std::vector<std::string>> AnthropicTransport::models(std::string apiKey, ProviderProfile& profile) {
  // Only the first page is read.
  const std::string endereco = OpenAiCompat::_url(profile, "/models?limit=100");
  auto pedido = transporte::pedirTexto("GET", endereco, _headers(apiKey));
  transporte::RespostaHttp r = co_await std::move(pedido);
  if (r.status > 399) throw LlmException(humanError(r.status, r.corpo), {.status = r.status});

  const auto corpo = nlohmann::json::parse(r.corpo);
  std::vector<std::string> ids;
  const auto& objeto = corpo.get_ref<const nlohmann::json::object_t&>();
  if (auto it = objeto.find("data"); it != objeto.end() && !it->second.is_null()) {
    for (const auto& e : it->second.get_ref<const nlohmann::json::array_t&>()) {
      const auto& id = e.at("id");
      std::string texto = id.is_string() ? id.get<std::string>() : id.dump();
      if (!texto.empty()) ids.push_back(std::move(texto));
    }
  }
  std::sort(ids.begin(), ids.end());
  co_return ids;
}

// Replaced by the streaming transport.
base::Fluxo<LlmEvent> AnthropicTransport::chat(std::string, std::vector<OutMessage>, std::string, ChatOptions, ProviderProfile,
                                   PedidoDeChat) {
  co_yield LlmEvent::error("ainda não implementado");
}

} // namespace zerezi
