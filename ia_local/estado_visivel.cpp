#include "ia_local/estado_visivel.hpp"

#include <cmath>
#include <string>

#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// One decimal whatever the locale's separator.
std::string umaDecimalDoEstado(double v) {
  const long long dez = std::llround(v * 10);
  const long long inteiro = (dez < 0 ? -dez : dez) / 10;
  const long long resto = (dez < 0 ? -dez : dez) % 10;
  return std::string(dez < 0 ? "-" : "") + std::to_string(inteiro) + "." + std::to_string(resto);
}

} // namespace

EstadoVisivel estadoVisivel(EstadoDoMotor motor, bool ativo) {
  switch (motor) {
  case EstadoDoMotor::erro: return EstadoVisivel::erro;
  case EstadoDoMotor::ligado: return EstadoVisivel::ligado;
  case EstadoDoMotor::ligando: return EstadoVisivel::carregando;
  case EstadoDoMotor::desligado: break;
  }
  return ativo ? EstadoVisivel::carregando : EstadoVisivel::desligado;
}

EstadoVisivel estadoVisivel(const IaLocal& ia) { return estadoVisivel(ia.motor().estado(), ia.config().ativo); }

const char* nomeDe(EstadoVisivel e) {
  switch (e) {
  case EstadoVisivel::desligado: return "desligado";
  case EstadoVisivel::carregando: return "carregando";
  case EstadoVisivel::ligado: return "ligado";
  case EstadoVisivel::erro: return "erro";
  }
  return "";
}

const char* rotuloDoEstado(EstadoVisivel e) {
  switch (e) {
  case EstadoVisivel::desligado: return t("Desligada");
  case EstadoVisivel::carregando: return t("Carregando o modelo…");
  case EstadoVisivel::ligado: return t("Ligada");
  case EstadoVisivel::erro: return t("Parada com erro");
  }
  return "";
}

const char* corDoEstado(EstadoVisivel e) {
  switch (e) {
  case EstadoVisivel::desligado: return "@borders";
  case EstadoVisivel::carregando: return "#D97706";
  case EstadoVisivel::ligado: return "#16A34A";
  case EstadoVisivel::erro: return "@error_color";
  }
  return "";
}

const char* textoDoSeloDoEstado(EstadoVisivel e) {
  switch (e) {
  case EstadoVisivel::desligado: return "OFF";
  case EstadoVisivel::carregando: return "…";
  case EstadoVisivel::ligado: return "ON";
  case EstadoVisivel::erro: return "!";
  }
  return "";
}

std::string velocidadeLegivel(double v) {
  std::string n = v < 10 ? umaDecimalDoEstado(v) : std::to_string(std::llround(v));
  return preencher(t("{n} tokens/s"), {{"n", n}});
}

std::string dicaDoEstado(const IaLocal& ia) {
  const MotorLocal& motor = ia.motor();
  const EstadoVisivel e = estadoVisivel(ia);
  std::string dica = std::string(t("IA local")) + " · " + rotuloDoEstado(e);
  auto juntar = [&dica](const std::string& parte) {
    if (!parte.empty()) dica += " · " + parte;
  };
  // A local AI that is off names no model, even one left from an earlier run.
  if (e != EstadoVisivel::desligado && motor.pedido()) juntar(motor.pedido()->apelido);
  if (e == EstadoVisivel::ligado && motor.tokensPorSegundo()) juntar(velocidadeLegivel(*motor.tokensPorSegundo()));
  if (e == EstadoVisivel::erro) juntar(motor.erro());
  return dica;
}

} // namespace zerezi
