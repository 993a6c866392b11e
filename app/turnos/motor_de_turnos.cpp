#include "app/turnos/motor_de_turnos.hpp"

#include "app/estado/app_state.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

MotorDeTurnos::MotorDeTurnos() = default;
MotorDeTurnos::~MotorDeTurnos() = default;

std::vector<std::string>& MotorDeTurnos::frasesJaLegiveis() {
  static std::vector<std::string> frases;
  return frases;
}

bool MotorDeTurnos::streaming() const {
  const auto& s = app();
  if (!s.current) return false;
  auto it = sessoes.find(s.current->id());
  return it != sessoes.end() && it->second->gerando && !it->second->cancelada;
}

void MotorDeTurnos::stop() {
  const auto& s = app();
  if (s.current) stopEm(s.current->id());
}

void MotorDeTurnos::stopEm(const std::string& id, bool) {
  auto it = sessoes.find(id);
  if (it == sessoes.end()) return;
  if (it->second->gerando) it->second->cancelada = true;
}

base::Tarefa<void> MotorDeTurnos::drenarPersistenciaPendente() { co_return; }
base::Tarefa<void> MotorDeTurnos::revisarCapacidades() { co_return; }
const ProviderProfile* MotorDeTurnos::motorDeReserva() const { return nullptr; }
std::int64_t MotorDeTurnos::maiorEstimativaDeTokens() const { return 0; }

} // namespace zerezi
