// The local AI starts with the state's hooks and the turn's route check.
#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/provedores/ganchos_da_ia_local.hpp"
#include "ia_local/ia_local.hpp"
#include "inicio/arranque_privado.hpp"
#include "llm/entorno/fallback_de_motor.hpp"

namespace zerezi::arranque {

void iniciarIaLocal() {
  IaLocal& ia = IaLocal::instance();
  ia.ganchos = ganchosDaIaLocal(AppState::instance());
  MotorDeTurnos::provedoresQueSaemDoAr().insert(IaLocal::kProvedor);
  MotorDeTurnos::desvioDoMotor() = [](ProviderProfile provedor, std::string modelo) {
    return IaLocal::instance()._desvioNaGeracao(std::move(provedor), std::move(modelo));
  };
  escopoDoArranque().disparar(ia.iniciar(), "ia local");
}

} // namespace zerezi::arranque
