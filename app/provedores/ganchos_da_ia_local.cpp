// The local AI reaches the application state only through these hooks;
// each holds the state it was made for.
#include "app/provedores/ganchos_da_ia_local.hpp"

#include <algorithm>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

GanchosDaIaLocal ganchosDaIaLocal(AppState& estado) {
  AppState* s = &estado;
  GanchosDaIaLocal g;
  g.provedores = [s] { return provedoresEMotores(*s).providers; };
  g.salvarProvedor = [s](ProviderProfile p) { return provedoresEMotores(*s).saveProvider(std::move(p)); };
  g.removerProvedor = [s](std::string id) { return provedoresEMotores(*s).removeProvider(std::move(id)); };
  g.provedorAtivoGuardado = [s] { return nucleo(*s).store.activeProviderId().value_or(""); };
  g.definirProvedorAtivo = [s](std::string id) {
    return provedoresEMotores(*s).setActiveProvider(std::move(id));
  };
  g.motorDeReserva = [s]() -> std::optional<ProviderProfile> {
    if (const ProviderProfile* p = motorDeTurnos(*s).motorDeReserva()) return *p;
    return std::nullopt;
  };
  g.realocarConversas = [s](std::string nota, std::string recusa) {
    return provedoresEMotores(*s).realocarConversasDoProvedor(std::move(nota), std::move(recusa));
  };
  g.chavesDaSessao = []() -> std::map<std::string, std::string>& { return ProvedoresEMotores::chavesDaSessao(); };
  g.conversasDoProvedor = [s](const std::string& provedor) {
    std::vector<std::string> ids;
    for (const auto& c : listaDeConversas(*s).conversations)
      if (c.providerId == provedor) ids.push_back(c.id());
    const auto& aberta = nucleo(*s).current;
    if (aberta && aberta->providerId == provedor && std::find(ids.begin(), ids.end(), aberta->id()) == ids.end())
      ids.push_back(aberta->id());
    return ids;
  };
  g.avisarNoMotor = [s](const std::string& conversa, std::string aviso) {
    motorDeTurnos(*s).avisosDoMotor[conversa] = std::move(aviso);
  };
  g.notificar = [s] { nucleo(*s).notifyListeners(); };
  g.contaAtual = [s]() -> std::optional<std::string> {
    const auto& conta = sincronizacaoDaConta(*s).conta;
    if (!conta) return std::nullopt;
    return conta->id;
  };
  g.ouvirEstado = [s](std::function<void()> f) { return nucleo(*s).adicionarOuvinte(std::move(f)); };
  return g;
}

} // namespace zerezi
