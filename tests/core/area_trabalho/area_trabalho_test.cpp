#include <gtest/gtest.h>

#include "core/area_trabalho/area_trabalho.hpp"

using namespace zerezi;

TEST(MosaicoDaAreaDeTrabalho, TheCeilingFollowsTheSpace) {
  struct Caso {
    int largura, altura;
    std::size_t teto;
  };
  const Caso casos[] = {
      {679, 900, 0}, {680, 299, 0}, {680, 300, 1}, {1200, 599, 1}, {680, 600, 3}, {2000, 1400, 3}, {0, 0, 0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(area_trabalho::tetoDoMosaicoParaEspaco(c.largura, c.altura), c.teto) << c.largura << "×" << c.altura;
}

TEST(MosaicoDaAreaDeTrabalho, OpeningRefusesDuplicatesAndAFullListAndNotifiesOnlyOnChange) {
  AreaTrabalho a;
  int avisos = 0;
  a.adicionarOuvinte([&] { ++avisos; });
  EXPECT_TRUE(a.abrirNoMosaico("a"));
  EXPECT_FALSE(a.abrirNoMosaico("a"));
  EXPECT_FALSE(a.abrirNoMosaico(""));
  EXPECT_TRUE(a.abrirNoMosaico("b"));
  EXPECT_TRUE(a.abrirNoMosaico("c"));
  EXPECT_FALSE(a.abrirNoMosaico("d")) << "three is the most";
  EXPECT_EQ(a.mosaico(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(avisos, 3);

  a.fecharDoMosaico("x");
  EXPECT_EQ(avisos, 3) << "closing what is not there changes nothing";
  a.fecharDoMosaico("b");
  EXPECT_EQ(a.mosaico(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(avisos, 4);
}

TEST(MosaicoDaAreaDeTrabalho, ALowerCeilingDropsFromTheEndAndARaisedOneBringsNothingBack) {
  AreaTrabalho a;
  for (const char* id : {"a", "b", "c"}) a.abrirNoMosaico(id);
  int avisos = 0;
  a.adicionarOuvinte([&] { ++avisos; });
  a.ajustarTetoDoMosaico(3);
  EXPECT_EQ(avisos, 0) << "an unchanged ceiling does nothing";
  a.ajustarTetoDoMosaico(1);
  EXPECT_EQ(a.mosaico(), (std::vector<std::string>{"a"}));
  a.ajustarTetoDoMosaico(0);
  EXPECT_TRUE(a.mosaico().empty());
  EXPECT_FALSE(a.abrirNoMosaico("a")) << "a ceiling of 0 takes nothing";
  a.ajustarTetoDoMosaico(3);
  EXPECT_TRUE(a.mosaico().empty());
  EXPECT_EQ(avisos, 3);
  EXPECT_TRUE(a.abrirNoMosaico("b"));
}
