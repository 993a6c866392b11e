// The local AI reaches the application state only through these hooks.
#include <algorithm>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"
#include "ia_local/ia_local.hpp"
#include "inicio/arranque_privado.hpp"
#include "llm/entorno/fallback_de_motor.hpp"

namespace zerezi::arranque {

namespace {

GanchosDaIaLocal ganchosDoEstado() {
  GanchosDaIaLocal g;
  g.provedores = [] { return provedoresEMotores(AppState::instance()).providers; };
  g.salvarProvedor = [](ProviderProfile p) { return provedoresEMotores(AppState::instance()).saveProvider(std::move(p)); };
  g.removerProvedor = [](std::string id) { return provedoresEMotores(AppState::instance()).removeProvider(std::move(id)); };
  g.provedorAtivoGuardado = [] { return nucleo(AppState::instance()).store.activeProviderId().value_or(""); };
  g.definirProvedorAtivo = [](std::string id) {
    return provedoresEMotores(AppState::instance()).setActiveProvider(std::move(id));
  };
  g.motorDeReserva = []() -> std::optional<ProviderProfile> {
    if (const ProviderProfile* p = motorDeTurnos(AppState::instance()).motorDeReserva()) return *p;
    return std::nullopt;
  };
  g.realocarConversas = [](std::string nota, std::string recusa) {
    return provedoresEMotores(AppState::instance()).realocarConversasDoProvedor(std::move(nota), std::move(recusa));
  };
  g.chavesDaSessao = []() -> std::map<std::string, std::string>& { return ProvedoresEMotores::chavesDaSessao(); };
  g.conversasDoProvedor = [](const std::string& provedor) {
    AppState& s = AppState::instance();
    std::vector<std::string> ids;
    for (const auto& c : listaDeConversas(s).conversations)
      if (c.providerId == provedor) ids.push_back(c.id());
    const auto& aberta = nucleo(s).current;
    if (aberta && aberta->providerId == provedor && std::find(ids.begin(), ids.end(), aberta->id()) == ids.end())
      ids.push_back(aberta->id());
    return ids;
  };
  g.avisarNoMotor = [](const std::string& conversa, std::string aviso) {
    motorDeTurnos(AppState::instance()).avisosDoMotor[conversa] = std::move(aviso);
  };
  g.notificar = [] { nucleo(AppState::instance()).notifyListeners(); };
  g.contaAtual = []() -> std::optional<std::string> {
    const auto& conta = sincronizacaoDaConta(AppState::instance()).conta;
    if (!conta) return std::nullopt;
    return conta->id;
  };
  g.ouvirEstado = [](std::function<void()> f) { return nucleo(AppState::instance()).adicionarOuvinte(std::move(f)); };
  return g;
}

} // namespace

void iniciarIaLocal() {
  IaLocal& ia = IaLocal::instance();
  ia.ganchos = ganchosDoEstado();
  MotorDeTurnos::provedoresQueSaemDoAr().insert(IaLocal::kProvedor);
  MotorDeTurnos::desvioDoMotor() = [](ProviderProfile provedor, std::string modelo) {
    return IaLocal::instance()._desvioNaGeracao(std::move(provedor), std::move(modelo));
  };
  escopoDoArranque().disparar(ia.iniciar(), "ia local");
}

} // namespace zerezi::arranque
