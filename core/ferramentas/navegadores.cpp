#include "core/ferramentas/navegadores.hpp"

namespace zerezi {

base::Tarefa<std::optional<std::string>> NavegadorDoApp::conteudoDaAbaAtiva() { co_return std::nullopt; }

NavegadorDoApp& Navegadores::de(const std::optional<std::string>& conversaId) {
  static std::map<std::string, std::unique_ptr<NavegadorDoApp>> porConversa;
  const std::string id = conversaId.value_or("");
  auto& n = porConversa[id];
  if (!n) n = std::make_unique<NavegadorDoApp>(id);
  return *n;
}

} // namespace zerezi
