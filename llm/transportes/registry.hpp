#pragma once
// Picks the transport of a provider profile, and keeps the application's
// version for the request headers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class LlmTransport;
class ProviderProfile;

namespace registry {

// The application's package information, compiled in (versao.cpp).
struct InformacaoDoPacote {
  std::string versao;
  std::string build;
};
InformacaoDoPacote informacaoDoPacote();

const std::string& versaoDoApp();
int buildDoApp();
// The build number whole, for comparing builds; none when it is not a number.
std::optional<std::int64_t> buildCompletoDoApp();

// Reads the package information once at start-up and keeps it process-wide.
base::Tarefa<void> carregarVersao();
// An empty version keeps the previous one; the build number is kept modulo
// 1000, and 0 when it is not a number.
void guardarVersao(const InformacaoDoPacote& info);

// Never fails. The official-runtime transport is one shared instance.
std::shared_ptr<LlmTransport> transportFor(const ProviderProfile& profile);

} // namespace registry
} // namespace zerezi
