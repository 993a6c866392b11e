#include "app/janela/avisos_de_tarefas.hpp"

#include <map>

namespace zerezi {

namespace {

// Far above the ids other notices use (0 and small counters).
constexpr std::int64_t kPrimeiroId = 1'000'000;

std::map<std::int64_t, std::string>& conversasDosAvisos() {
  static std::map<std::int64_t, std::string> m;
  return m;
}

} // namespace

std::int64_t idDoAvisoDaTarefa(const std::string& conversaId) {
  auto& m = conversasDosAvisos();
  for (const auto& [id, conversa] : m)
    if (conversa == conversaId) return id;
  const std::int64_t id = kPrimeiroId + static_cast<std::int64_t>(m.size());
  m.emplace(id, conversaId);
  return id;
}

std::optional<std::string> conversaDoAvisoDaTarefa(std::int64_t id) {
  const auto& m = conversasDosAvisos();
  auto it = m.find(id);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

std::function<void(std::optional<std::string>)>& abrirPaginaDeTarefas() {
  static std::function<void(std::optional<std::string>)> abrir;
  return abrir;
}

} // namespace zerezi
