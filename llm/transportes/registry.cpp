#include "llm/transportes/registry.hpp"

#include <charconv>

#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi::registry {

namespace {

std::string& versao() {
  static std::string v = "1.1.0";
  return v;
}

int& build() {
  static int b = 0;
  return b;
}

std::optional<std::int64_t>& buildCompleto() {
  static std::optional<std::int64_t> b = 0;
  return b;
}

std::string idDoAparelho() {
  auto& store = Store::instance();
  return store.pronto() ? store.idAparelho() : std::string();
}

} // namespace

const std::string& versaoDoApp() { return versao(); }
int buildDoApp() { return build(); }
std::optional<std::int64_t> buildCompletoDoApp() { return buildCompleto(); }

void guardarVersao(const InformacaoDoPacote& info) {
  if (!info.versao.empty()) versao() = info.versao;
  std::int64_t n = 0;
  const char* fim = info.build.data() + info.build.size();
  auto [p, erro] = std::from_chars(info.build.data(), fim, n);
  const bool numero = erro == std::errc() && p == fim && !info.build.empty();
  buildCompleto() = numero ? std::optional<std::int64_t>(n) : std::nullopt;
  if (!numero) n = 0;
  build() = static_cast<int>(n > 999 ? n % 1000 : n);
}

base::Tarefa<void> carregarVersao() {
  guardarVersao(informacaoDoPacote());
  co_return;
}

std::shared_ptr<LlmTransport> transportFor(const ProviderProfile& profile) {
  static const auto oficial = std::make_shared<RuntimeOficialTransport>();
  if (profile.usaContaOficial()) return oficial;
  switch (profile.kind) {
  case ProviderKind::openai:
    return std::make_shared<OpenAiCompat>("varnoque-zu", versaoDoApp(), idDoAparelho());
  case ProviderKind::anthropic:
    return std::make_shared<AnthropicTransport>(versaoDoApp());
  default:
    return std::make_shared<GeminiTransport>(versaoDoApp());
  }
}

} // namespace zerezi::registry
