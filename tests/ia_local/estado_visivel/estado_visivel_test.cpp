// The local AI's visible state: derived from the engine and the switch, with
// its label, colour, badge text and the readable speed.
#include <gtest/gtest.h>

#include <string>

#include "ia_local/estado_visivel.hpp"
#include "ia_local/motor_local.hpp"
#include "textos/idioma.hpp"

namespace estado_visivel_teste {

using zerezi::EstadoDoMotor;
using zerezi::EstadoVisivel;

TEST(EstadoVisivelDoMotor, AnEngineOffWhileSwitchedOnIsStillLoading) {
  struct Caso {
    EstadoDoMotor motor;
    bool ativo;
    EstadoVisivel esperado;
  } casos[] = {
      {EstadoDoMotor::erro, false, EstadoVisivel::erro},          {EstadoDoMotor::erro, true, EstadoVisivel::erro},
      {EstadoDoMotor::ligado, false, EstadoVisivel::ligado},      {EstadoDoMotor::ligado, true, EstadoVisivel::ligado},
      {EstadoDoMotor::ligando, false, EstadoVisivel::carregando}, {EstadoDoMotor::ligando, true, EstadoVisivel::carregando},
      {EstadoDoMotor::desligado, true, EstadoVisivel::carregando},
      {EstadoDoMotor::desligado, false, EstadoVisivel::desligado},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::estadoVisivel(c.motor, c.ativo), c.esperado)
        << zerezi::nomeDoEstado(c.motor) << " ativo=" << c.ativo;
}

TEST(EstadoVisivelDoMotor, EachStateHasItsLabelColourAndBadge) {
  struct Caso {
    EstadoVisivel e;
    const char *nome, *rotulo, *cor, *selo;
  } casos[] = {
      {EstadoVisivel::desligado, "desligado", "Desligada", "@borders", "OFF"},
      {EstadoVisivel::carregando, "carregando", "Carregando o modelo…", "#D97706", "…"},
      {EstadoVisivel::ligado, "ligado", "Ligada", "#16A34A", "ON"},
      {EstadoVisivel::erro, "erro", "Parada com erro", "@error_color", "!"},
  };
  for (const auto& c : casos) {
    EXPECT_STREQ(zerezi::nomeDe(c.e), c.nome);
    EXPECT_STREQ(zerezi::rotuloDoEstado(c.e), zerezi::t(c.rotulo)) << c.nome;
    EXPECT_STREQ(zerezi::corDoEstado(c.e), c.cor) << c.nome;
    EXPECT_STREQ(zerezi::textoDoSeloDoEstado(c.e), c.selo) << c.nome;
  }
}

TEST(VelocidadeLegivel, OneDecimalBelowTenRoundedAndNoneFromTen) {
  struct Caso {
    double v;
    const char* n;
  } casos[] = {{4.24, "4.2"}, {12.6, "13"}, {10, "10"}, {9.96, "10.0"}, {0, "0.0"}, {9.94, "9.9"}, {250.4, "250"}};
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::velocidadeLegivel(c.v), zerezi::preencher(zerezi::t("{n} tokens/s"), {{"n", c.n}})) << c.v;
}

} // namespace estado_visivel_teste
