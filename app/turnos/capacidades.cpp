// Account flags of the providers, found by probing their addresses.
#include <chrono>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

struct Bandeiras {
  bool ziVidu, guestAccess, supportsWeb, supportsImageGeneration;
  explicit Bandeiras(const ProviderProfile& p)
      : ziVidu(p.ziVidu), guestAccess(p.guestAccess), supportsWeb(p.supportsWeb),
        supportsImageGeneration(p.supportsImageGeneration) {}
  bool operator==(const Bandeiras&) const = default;
  void aplicarEm(ProviderProfile& p) const {
    p.ziVidu = ziVidu;
    p.guestAccess = guestAccess;
    p.supportsWeb = supportsWeb;
    p.supportsImageGeneration = supportsImageGeneration;
  }
};

ProviderProfile* porId(std::vector<ProviderProfile>& lista, const std::string& id) {
  for (auto& p : lista) {
    if (p.id() == id) return &p;
  }
  return nullptr;
}

} // namespace

void MotorDeTurnos::aplicarSondagem(ProviderProfile& perfil, ZuContaDisponibilidade d, bool daCasa,
                                    const std::string& contaLocal) {
  switch (d) {
  case ZuContaDisponibilidade::disponivel:
    perfil.ziVidu = true;
    perfil.guestAccess = false;
    break;
  case ZuContaDisponibilidade::recusada: {
    perfil.ziVidu = false;
    if (perfil.guestAccess) break;
    if (!daCasa) break;
    const std::string local = base::aparar(contaLocal);
    perfil.guestAccess = local.empty() || donoConvidado(local);
    break;
  }
  case ZuContaDisponibilidade::indisponivel:
    break;
  }
  if (perfil.guestAccess && daCasa) {
    perfil.supportsWeb = true;
    perfil.supportsImageGeneration = true;
  }
}

base::Tarefa<void> MotorDeTurnos::detectarCapacidades(ProviderProfile& perfil, std::string chave) {
  if (perfil.kind != ProviderKind::openai || chave.empty()) {
    perfil.ziVidu = false;
    co_return;
  }
  auto& s = app();
  const bool daCasa = projetosRemotos(s).ehDaCasa(perfil);
  ZiVidu cliente(perfil.baseUrl, chave, std::chrono::seconds(20));
  auto sonda = cliente.sondarConta();
  const ZuContaDisponibilidade d = co_await std::move(sonda);
  aplicarSondagem(perfil, d, daCasa, nucleo(s).store.contaLocal());
}

base::Tarefa<void> MotorDeTurnos::revisarCapacidades() {
  auto& s = app();
  std::vector<std::string> ids;
  for (const auto& p : provedoresEMotores(s).providers) {
    if (p.kind == ProviderKind::openai) ids.push_back(p.id());
  }
  bool mudou = false;
  // One after the other; the list may change while a probe waits, so each
  // profile is found again by id afterwards.
  for (const auto& id : ids) {
    std::string chave = co_await provedoresEMotores(s).keyOf(id);
    if (chave.empty()) continue;
    const ProviderProfile* atual = porId(provedoresEMotores(s).providers, id);
    if (!atual) continue;
    ProviderProfile copia = *atual;
    const Bandeiras antes(copia);
    co_await detectarCapacidades(copia, chave);
    const Bandeiras depois(copia);
    ProviderProfile* alvo = porId(provedoresEMotores(s).providers, id);
    if (!alvo || antes == depois) continue;
    depois.aplicarEm(*alvo);
    mudou = true;
  }
  if (!mudou) co_return;
  co_await nucleo(s).store.saveProviders(provedoresEMotores(s).providers);
  nucleo(s).notifyListeners();
}

} // namespace zerezi
