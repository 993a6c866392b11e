#include "core/oficial/turno/runtime_oficial.hpp"

#include <algorithm>
#include <string>

#include "base/texto.hpp"

namespace zerezi {

namespace {

template <std::size_t N>
bool umDe(std::string_view runtimeId, const std::string_view (&ids)[N]) {
  const std::string id = base::minusculasAscii(base::aparar(runtimeId));
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

} // namespace

bool runtimeOficialRecebeImagem(std::string_view runtimeId) {
  static constexpr std::string_view ids[] = {"codex", "claude", "gemini", "copilot", "muse"};
  return umDe(runtimeId, ids);
}

bool runtimeOficialRecebeMcp(std::string_view runtimeId) {
  static constexpr std::string_view ids[] = {"codex", "claude"};
  return umDe(runtimeId, ids);
}

} // namespace zerezi
