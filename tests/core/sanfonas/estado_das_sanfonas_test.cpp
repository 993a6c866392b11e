#include <gtest/gtest.h>

#include <string>

#include "core/memoria_projeto/estado_das_sanfonas.hpp"

using zerezi::EstadoDasSanfonas;

TEST(EstadoDasSanfonas, RemembersUnderANonEmptyKeyOnly) {
  EstadoDasSanfonas e;
  EXPECT_TRUE(e.aberta("m1#arquivos", true));
  EXPECT_FALSE(e.aberta("m1#arquivos", false));
  e.definir("m1#arquivos", true);
  EXPECT_TRUE(e.aberta("m1#arquivos", false));
  e.definir("m1#arquivos", false);
  EXPECT_FALSE(e.aberta("m1#arquivos", true));
  e.definir("", true);
  EXPECT_FALSE(e.aberta("", false));
  EXPECT_EQ(e.tamanho(), 1u);
}

TEST(EstadoDasSanfonas, ForgetsTheOldestPastTheLimitAndASetKeyBecomesTheNewest) {
  EstadoDasSanfonas e;
  for (std::size_t i = 0; i < EstadoDasSanfonas::kMaximo; ++i) e.definir("k" + std::to_string(i), true);
  // Touched again, the first key is the newest: the second is forgotten first.
  e.definir("k0", true);
  e.definir("nova", true);
  EXPECT_EQ(e.tamanho(), EstadoDasSanfonas::kMaximo);
  EXPECT_TRUE(e.aberta("k0", false));
  EXPECT_FALSE(e.aberta("k1", false));
  EXPECT_TRUE(e.aberta("k2", false));
  EXPECT_TRUE(e.aberta("nova", false));
}
