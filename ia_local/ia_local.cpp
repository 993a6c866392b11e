#include "ia_local/ia_local.hpp"

#include <nlohmann/json.hpp>

#include "ia_local/baixador.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/servidor_local.hpp"
#include "llm/entorno/fallback_de_motor.hpp"

namespace zerezi {

struct IaLocal::Interno {
  std::unique_ptr<MotorLocal> motor;
  std::unique_ptr<Baixador> baixador;
  std::unique_ptr<Baixador> baixadorCuda;
  std::unique_ptr<ControladorServidorLocal> servidorLocal;
  std::unique_ptr<PonteDoPc> ponte;
  std::optional<PerfilDoComputador> perfil;
};

ConfigIaLocal ConfigIaLocal::fromJson(const nlohmann::json&) { return {}; }
nlohmann::ordered_json ConfigIaLocal::toJson() const { return nlohmann::ordered_json::object(); }

IaLocal& IaLocal::instance() {
  static IaLocal i;
  return i;
}
IaLocal::IaLocal() : d_(std::make_unique<Interno>()) {}
IaLocal::~IaLocal() = default;

base::Tarefa<void> IaLocal::iniciar(std::string) {
  iniciado_ = true;
  co_return;
}
base::Tarefa<void> IaLocal::encerrar() { co_return; }
base::Tarefa<void> IaLocal::ativar() { co_return; }
base::Tarefa<void> IaLocal::desativar() { co_return; }
base::Tarefa<void> IaLocal::usar(ModeloNoPc) { co_return; }
base::Tarefa<void> IaLocal::ligarMotor() { co_return; }
base::Tarefa<void> IaLocal::salvar() { co_return; }

MotorLocal& IaLocal::motor() {
  if (!d_->motor) d_->motor = fabricaDoMotor ? fabricaDoMotor() : std::make_unique<MotorLocal>();
  return *d_->motor;
}
const MotorLocal& IaLocal::motor() const { return const_cast<IaLocal*>(this)->motor(); }
Baixador& IaLocal::baixador() {
  if (!d_->baixador) d_->baixador = std::make_unique<Baixador>(Baixador::DiscoLivre{});
  return *d_->baixador;
}
Baixador& IaLocal::baixadorCuda() {
  if (!d_->baixadorCuda) d_->baixadorCuda = std::make_unique<Baixador>(Baixador::DiscoLivre{});
  return *d_->baixadorCuda;
}
ControladorServidorLocal& IaLocal::servidorLocal() {
  if (!d_->servidorLocal) d_->servidorLocal = std::make_unique<ControladorServidorLocal>(*this);
  return *d_->servidorLocal;
}
PonteDoPc& IaLocal::ponte() {
  if (!d_->ponte)
    d_->ponte = std::make_unique<PonteDoPc>([](bool) -> base::Tarefa<void> { co_return; },
                                            []() -> base::Tarefa<nlohmann::ordered_json> { co_return {}; },
                                            [] { return MotorParaPonte{}; });
  return *d_->ponte;
}

base::Tarefa<void> IaLocal::atualizarModelosNoPc() { co_return; }
std::string IaLocal::pastaDeModelos() const { return pastaPadraoDeModelos(); }
std::string IaLocal::pastaPadraoDeModelos() const {
  return (pastasConhecidas ? *pastasConhecidas : PastasConhecidas::doProcesso()).pastaPadraoDeModelos();
}
std::optional<ModeloNoPc> IaLocal::jaBaixado(const ModeloParaBaixar&) const { return std::nullopt; }
std::optional<ModeloNoPc> IaLocal::modeloAtivo() const { return std::nullopt; }

base::Tarefa<PerfilDoComputador> IaLocal::analisar() { co_return PerfilDoComputador{}; }
const std::optional<PerfilDoComputador>& IaLocal::perfil() const { return d_->perfil; }
bool IaLocal::analisando() const { return false; }
std::optional<PerfilDoComputador> IaLocal::perfilParaPlanejar() const { return d_->perfil; }
EspecificacaoDoModelo IaLocal::especificacaoDe(const ModeloNoPc&) const { return {}; }
std::optional<Veredito> IaLocal::veredito(const EspecificacaoDoModelo&, std::optional<std::int64_t>) const {
  return std::nullopt;
}
base::Tarefa<std::optional<std::int64_t>> IaLocal::_discoLivre(std::string) { co_return std::nullopt; }
base::Tarefa<nlohmann::ordered_json> IaLocal::retratoParaAparelhos() { co_return nlohmann::ordered_json::object(); }

base::Tarefa<std::optional<RotaDeMotor>> IaLocal::_desvioNaGeracao(ProviderProfile, std::string) {
  co_return std::nullopt;
}
void IaLocal::_motorTalvezCaiu() {}
void IaLocal::_contaTalvezMudou() {}
base::Tarefa<void> IaLocal::_concluirSugestao() { co_return; }
base::Tarefa<void> IaLocal::_downloadConcluido(Download) { co_return; }

} // namespace zerezi
