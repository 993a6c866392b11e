#include "ui/conexoes_central/regras_da_central.hpp"

#include <gtest/gtest.h>

namespace zerezi::central_de_lugares {
namespace {

using A = AcaoDoLugar;
using E = EstadoDoLugar;
using T = TipoDeLugar;

TEST(RegrasDaCentral, AgeIsCutToWholeUnits) {
  constexpr std::int64_t agora = 10'000'000'000;
  constexpr std::int64_t minuto = 60'000;
  struct Caso {
    std::int64_t atras;
    const char* texto;
  } casos[] = {
      {-5 * minuto, "<1m"}, {0, "<1m"}, {30'000, "<1m"}, {minuto, "1m"}, {59 * minuto + 59'000, "59m"},
      {61 * minuto, "1h"},  {23 * 60 * minuto + 59 * minuto, "23h"}, {25 * 60 * minuto, "1d"},
      {12 * 24 * 60 * minuto + 5, "12d"},
  };
  for (const auto& c : casos) EXPECT_EQ(tempoDesde(agora - c.atras, agora), c.texto) << c.atras;
}

TEST(RegrasDaCentral, RowMenuOffersConnectionEntriesOnlyForServersAndRemovalForProjectsAndServers) {
  struct Caso {
    T tipo;
    E estado;
    std::vector<A> acoes;
  } casos[] = {
      {T::ssh, E::desconectado, {A::conectar, A::editar, A::renomear, A::duplicar, A::conversa, A::remover}},
      {T::ssh, E::erro, {A::conectar, A::editar, A::renomear, A::duplicar, A::conversa, A::remover}},
      {T::ssh, E::conectado, {A::desconectar, A::editar, A::renomear, A::duplicar, A::conversa, A::remover}},
      {T::ssh, E::conectando, {A::editar, A::renomear, A::duplicar, A::conversa, A::remover}},
      {T::projeto, E::desconhecido, {A::conversa, A::remover}},
      {T::pasta, E::desconhecido, {A::conversa}},
      {T::compartilhada, E::conectado, {A::conversa}},
  };
  for (const auto& c : casos) {
    LugarDeTrabalho l;
    l.tipo = c.tipo;
    l.estado = c.estado;
    EXPECT_EQ(acoesDoMenu(l), c.acoes) << nomeDoTipoDeLugar(c.tipo) << " " << nomeDoEstadoDoLugar(c.estado);
  }
}

TEST(RegrasDaCentral, LayoutSizesAndStateColours) {
  EXPECT_EQ(larguraDaLista(900), 387);
  EXPECT_EQ(larguraDaLista(2000), 480);
  EXPECT_EQ(larguraDaLista(500), 340);
  EXPECT_EQ(alturaDaLinha(true, 1.0), 40);
  EXPECT_EQ(alturaDaLinha(false, 1.5), 84);
  EXPECT_EQ(alturaDaLinha(true, 0.5), 40);
  EXPECT_EQ(alturaDaLinha(false, 4.0), 140);
  EXPECT_EQ(corDoEstado(E::conectado, 1, 2), 0xFF168455u);
  EXPECT_EQ(corDoEstado(E::conectando, 1, 2), 0xFFB77612u);
  EXPECT_EQ(corDoEstado(E::erro, 1, 2), 1u);
  EXPECT_EQ(corDoEstado(E::desconectado, 1, 2), 2u);
  EXPECT_EQ(corDoEstado(E::desconhecido, 1, 2), 2u);
}

} // namespace
} // namespace zerezi::central_de_lugares
