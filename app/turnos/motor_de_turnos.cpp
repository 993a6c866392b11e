#include "app/turnos/motor_de_turnos.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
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

MedidaDoTexto MotorDeTurnos::_medidaDoTexto(const Message& mensagem) {
  const std::string texto = mensagem.text();
  const std::size_t unidades = base::comprimentoUtf16(texto);
  MedidaDoTexto m;
  m.tokens = static_cast<std::int64_t>(std::ceil(static_cast<double>(unidades) / 3.4));
  _medidas[mensagem.id()] = m;
  return m;
}

std::int64_t MotorDeTurnos::maiorEstimativaDeTokens() const {
  std::int64_t maior = 0;
  for (const auto& [id, m] : _medidas) maior = std::max(maior, m.tokens);
  return maior;
}

const Conversation* MotorDeTurnos::_ouAberta(const Conversation* conversa) const {
  if (conversa) return conversa;
  const auto& s = app();
  return s.current ? &*s.current : nullptr;
}

} // namespace zerezi
