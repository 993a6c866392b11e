#include "ia_local/ponte/ponte_celular.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_transporte.hpp"

namespace zerezi {

JsonDaPonte PcPareado::toJson() const { return JsonDaPonte::object(); }
PcPareado PcPareado::fromJson(const JsonDaPonte&) { return {}; }

CofreDoSistema::CofreDoSistema(std::function<std::optional<std::string>()> conta) : conta_(std::move(conta)) {}
base::Tarefa<std::optional<std::string>> CofreDoSistema::ler(std::string) { co_return std::nullopt; }
base::Tarefa<void> CofreDoSistema::gravar(std::string, std::string) { co_return; }
base::Tarefa<void> CofreDoSistema::apagar(std::string) { co_return; }
std::string CofreDoSistema::parteDaConta() const {
  auto c = conta_ ? conta_() : std::nullopt;
  return c && !c->empty() ? *c : "sem-conta";
}

struct ConexaoComPc::Interno {
  JsonDaPonte primeiro = JsonDaPonte::object();
};
ConexaoComPc::ConexaoComPc() : d_(std::make_shared<Interno>()) {}
ConexaoComPc::~ConexaoComPc() = default;
base::Tarefa<std::shared_ptr<ConexaoComPc>> ConexaoComPc::abrir(std::shared_ptr<CanalDaPonte>, PcPareado,
                                                                std::string) {
  throw PonteCifraErro();
}
base::Tarefa<JsonDaPonte> ConexaoComPc::estado() { throw std::runtime_error("ponte caiu"); }
base::Fluxo<JsonDaPonte> ConexaoComPc::chat(JsonDaPonte) { co_return; }
base::Tarefa<void> ConexaoComPc::fechar() { co_return; }
std::string ConexaoComPc::via() const { return "casa"; }
const JsonDaPonte& ConexaoComPc::primeiroEstado() const { return d_->primeiro; }
bool ConexaoComPc::revogado() const { return false; }
bool ConexaoComPc::aberta() const { return false; }

struct PonteDoCelular::Interno {
  std::unique_ptr<CofreDoSistema> cofre;
};
PonteDoCelular::PonteDoCelular(std::unique_ptr<CofreDoSistema> cofre, std::vector<std::string>)
    : d_(std::make_unique<Interno>()) {
  d_->cofre = std::move(cofre);
}
PonteDoCelular::~PonteDoCelular() = default;
base::Tarefa<void> PonteDoCelular::carregar() { co_return; }
base::Tarefa<PcPareado> PonteDoCelular::parear(std::string) { throw ConviteInvalido("outro"); }
base::Tarefa<void> PonteDoCelular::esquecer(std::string) { co_return; }
base::Tarefa<void> PonteDoCelular::definirNuvemSeSumir(std::string, bool) { co_return; }
std::optional<PcPareado> PonteDoCelular::pc(const std::string& id) const {
  for (const auto& p : pcs_)
    if (p.pc == id) return p;
  return std::nullopt;
}
EstadoDoPc PonteDoCelular::estadoDe(const std::string&) const { return EstadoDoPc::procurando; }
std::string PonteDoCelular::modeloDe(const std::string&) const { return {}; }
std::string PonteDoCelular::motorDe(const std::string&) const { return {}; }
base::Tarefa<std::shared_ptr<ConexaoComPc>> PonteDoCelular::conectar(std::string) {
  co_return std::shared_ptr<ConexaoComPc>{};
}
base::Tarefa<void> PonteDoCelular::atualizarEstados() { co_return; }

} // namespace zerezi
