#include "app/estado/familias/motor_de_turnos.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include <glib.h>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

using namespace std::chrono_literals;

MotorDeTurnos::MotorDeTurnos() = default;
MotorDeTurnos::~MotorDeTurnos() = default;

std::vector<std::string>& MotorDeTurnos::frasesJaLegiveis() {
  static std::vector<std::string> frases;
  return frases;
}

std::set<std::string>& MotorDeTurnos::provedoresQueSaemDoAr() {
  static std::set<std::string> ids;
  return ids;
}

MotorDeTurnos::DesvioDoMotor& MotorDeTurnos::desvioDoMotor() {
  static DesvioDoMotor desvio;
  return desvio;
}

std::int64_t MotorDeTurnos::maiorEstimativaDeTokens() const {
  std::int64_t maior = 0;
  for (const auto& [id, m] : _medidas) maior = std::max(maior, m.tokens);
  return maior;
}

const Conversation* MotorDeTurnos::_ouAberta(const Conversation* conversa) const {
  if (conversa) return conversa;
  const auto& s = app();
  return nucleo(s).current ? &*nucleo(s).current : nullptr;
}

} // namespace zerezi
