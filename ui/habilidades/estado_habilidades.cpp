#include "ui/habilidades/estado_habilidades.hpp"

#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"

namespace zerezi {

EstadoHabilidades::EstadoHabilidades(AppState& estado, OpcoesHabilidadesPage o) : app(estado), opcoes(std::move(o)) {}

base::Tarefa<std::optional<ZiVidu>> EstadoHabilidades::cliente() { co_return std::nullopt; }
base::Tarefa<void> EstadoHabilidades::carregar() { co_return; }
void EstadoHabilidades::guardar(const nlohmann::json&) {}
base::Tarefa<void> EstadoHabilidades::alternar(ValorJson, bool) { co_return; }
void EstadoHabilidades::repintar() {}
base::Tarefa<void> EstadoHabilidades::fichaDaHabilidade(ValorJson) { co_return; }
void EstadoHabilidades::irParaAba(int) {}
std::string EstadoHabilidades::busca() const { return {}; }
bool EstadoHabilidades::corresponde(const std::string&) const { return true; }

} // namespace zerezi
