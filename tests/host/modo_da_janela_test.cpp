#include <gtest/gtest.h>

#include "host/modo_da_janela.hpp"

using host::Exibicao;
using host::modoDaJanela;

TEST(ModoDaJanela, ReadsTheCommandLine) {
  struct Caso {
    std::vector<std::string> args;
    bool mascote, mensagens, segundoPlano;
  };
  const Caso casos[] = {
      {{}, false, false, false},
      {{"--zerezi-mascote=/tmp/m"}, true, false, false},
      {{"--zerezi-mascote=  /tmp/m "}, true, false, false},
      // A blank value is the main window, as the application module reads it.
      {{"--zerezi-mascote="}, false, false, false},
      {{"--zerezi-mascote=   "}, false, false, false},
      {{"--zerezi-mascote"}, false, false, false},
      {{"x--zerezi-mascote=/tmp/m"}, false, false, false},
      // Only the first mascot argument counts, even when blank.
      {{"--zerezi-mascote=", "--zerezi-mascote=/tmp/m"}, false, false, false},
      {{"--ZEREZI-MENSAGENS-window=1"}, false, true, false},
      {{"abc--zerezi-mensagens"}, false, true, false},
      {{"--segundo-plano"}, false, false, true},
      {{"--segundo-plano=1"}, false, false, false},
      {{"--zerezi-mascote=/m", "--zerezi-mensagens-port=3"}, true, true, false},
  };
  for (const auto& c : casos) {
    auto m = modoDaJanela(c.args);
    std::string arg = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(m.mascote, c.mascote) << arg;
    EXPECT_EQ(m.mensagens, c.mensagens) << arg;
    EXPECT_EQ(m.segundoPlano, c.segundoPlano) << arg;
  }
}

TEST(ModoDaJanela, HeaderBarOnWaylandAndOnlyUnderGnomeShellOnX11) {
  EXPECT_TRUE(host::usarBarraDeTitulo(Exibicao::outra, nullptr, false));
  EXPECT_TRUE(host::usarBarraDeTitulo(Exibicao::x11, "GNOME Shell", false));
  EXPECT_FALSE(host::usarBarraDeTitulo(Exibicao::x11, "Mutter", false));
  EXPECT_FALSE(host::usarBarraDeTitulo(Exibicao::x11, "unknown", false));
  EXPECT_FALSE(host::usarBarraDeTitulo(Exibicao::x11, nullptr, false));
  EXPECT_FALSE(host::usarBarraDeTitulo(Exibicao::outra, nullptr, true));
  EXPECT_FALSE(host::usarBarraDeTitulo(Exibicao::x11, "GNOME Shell", true));
}
