#include "llm/llm_transport.hpp"

#include <algorithm>

#include "data/registros/provider_profile.hpp"
#include "llm/llm_exception.hpp"

namespace zerezi {

std::string LlmTransport::humanError(int status, std::string_view body) { return zerezi::humanError(status, body); }

bool TransporteDeFerramentas::suportaFerramentas(const ProviderProfile&, const std::string&) const { return true; }

base::Tarefa<std::vector<std::string>> RuntimeOficialTransport::models(std::string, ProviderProfile& profile) {
  std::vector<std::string> r;
  for (const auto& m : profile.models) {
    if (!m.empty()) r.push_back(m);
  }
  std::sort(r.begin(), r.end());
  co_return r;
}

} // namespace zerezi
