// The local AI starts with the state's hooks and the turn's route check; the
// phone side of the bridge starts beside it.
#include <optional>
#include <string>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/ciclo_da_janela.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "app/ponte/credencial_da_conta.hpp"
#include "app/ponte/ponte_celular_app.hpp"
#include "app/provedores/ganchos_da_ia_local.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "inicio/arranque_privado.hpp"
#include "llm/entorno/fallback_de_motor.hpp"

namespace zerezi::arranque {

namespace {

std::optional<std::string> contaDoCelular() {
  const auto& conta = sincronizacaoDaConta(AppState::instance()).conta;
  if (!conta) return std::nullopt;
  return conta->id;
}

// Paired computers belong to the account signed in when they were paired.
void seguirAContaNoCelular() {
  static std::optional<std::string> vista = contaDoCelular();
  AppState::instance().adicionarOuvinte([] {
    auto agora = contaDoCelular();
    if (agora == vista) return;
    vista = std::move(agora);
    base::disparar(PonteCelularApp::instance().ponte().carregar(), "[ponte] computadores da conta");
  });
}

} // namespace

void iniciarIaLocal() {
  IaLocal& ia = IaLocal::instance();
  ia.ganchos = ganchosDaIaLocal(AppState::instance());
  MotorDeTurnos::provedoresQueSaemDoAr().insert(IaLocal::kProvedor);
  MotorDeTurnos::desvioDoMotor() = [](ProviderProfile provedor, std::string modelo) {
    return IaLocal::instance()._desvioNaGeracao(std::move(provedor), std::move(modelo));
  };
  // The bridge's relay reads the signed-in account's credential.
  instalarCredencialDaConta(AppState::instance());
  escopoDoArranque().disparar(ia.iniciar(), "ia local");

  escopoDoArranque().disparar(PonteCelularApp::instance().iniciar(), "[ponte] celular");
  seguirAContaNoCelular();
  // The paired computers' states refresh only while the window is in front.
  GerenciadorDeJanelas::instance().adicionarOuvinte([](EventoDaJanela e) {
    if (auto ciclo = cicloDoEvento(e)) PonteCelularApp::instance().cicloDeVida(*ciclo == CicloDaJanela::retomada);
  });
}

base::Tarefa<void> encerrarIaLocal() {
  co_await PonteCelularApp::instance().encerrar();
  co_await IaLocal::instance().encerrar();
  definirFonteDaCredencial({});
}

} // namespace zerezi::arranque
