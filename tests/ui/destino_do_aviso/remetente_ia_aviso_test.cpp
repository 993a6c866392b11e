#include <gtest/gtest.h>

#include "data/registros/provider_profile.hpp"
#include "ia_local/ia_local.hpp"
#include "ui/remetente_ia_aviso/remetente_ia_aviso.hpp"

namespace {

using zerezi::ProviderProfile;
using zerezi::remetenteIaDoAviso;

struct RemetenteIa : ::testing::Test {
  void SetUp() override { guardados = zerezi::IaLocal::instance().logos; }
  void TearDown() override { zerezi::IaLocal::instance().logos = guardados; }
  std::map<std::string, std::string> guardados;
};

TEST_F(RemetenteIa, ZaiIsToldByNamesOrByItsHost) {
  ProviderProfile generico("p1");
  generico.name = "Meu provedor";
  generico.baseUrl = "https://api.exemplo.com/v1";
  ProviderProfile noZai("p2");
  noZai.name = "Outro";
  noZai.baseUrl = "https://open.bigmodel.z.ai/api";
  ProviderProfile parecido("p3");
  parecido.baseUrl = "https://notz.ai/api";

  EXPECT_TRUE(zerezi::remetente_ia_aviso::ehZai("GLM-4.6", &generico));
  EXPECT_TRUE(zerezi::remetente_ia_aviso::ehZai("modelo", &noZai));
  EXPECT_FALSE(zerezi::remetente_ia_aviso::ehZai("modelo", &parecido));
  EXPECT_FALSE(zerezi::remetente_ia_aviso::ehZai("modelo", &generico));
  EXPECT_FALSE(zerezi::remetente_ia_aviso::ehZai("modelo", nullptr));

  // The host alone makes the Z.ai sender: its picture, grey, no glyph.
  auto r = remetenteIaDoAviso("modelo", &noZai);
  EXPECT_EQ(r.nome, "modelo");
  EXPECT_EQ(r.chave, "ia:zai:");
  EXPECT_EQ(r.retrato, "assets/provedores/zai.png");
  EXPECT_EQ(r.cor, 0xFFF5F5F5u);
  EXPECT_FALSE(r.icone);
  EXPECT_TRUE(r.selo.empty());
}

TEST_F(RemetenteIa, TheBrandGivesColourGlyphAndLogo) {
  auto& logos = zerezi::IaLocal::instance().logos;
  logos = {{"anthropic", "logos/anthropic.webp"}, {"google", "../fora.webp"}, {"gemma", "logos/gemma.webp"}};

  auto claude = remetenteIaDoAviso("claude-sonnet-4", nullptr);
  EXPECT_EQ(claude.chave, "ia:anthropic:logos/anthropic.webp");
  EXPECT_EQ(claude.cor, 0xFFD97757u);
  EXPECT_TRUE(claude.icone);
  EXPECT_FALSE(claude.retrato);

  // An unsafe logo path is passed over for the next organisation's.
  auto gemini = remetenteIaDoAviso("gemini-2.5-pro", nullptr);
  EXPECT_EQ(gemini.chave, "ia:gemini:logos/gemma.webp");
  EXPECT_EQ(gemini.cor, 0xFF8E75B2u);

  // No logo: no download, and the key ends empty.
  auto deepseek = remetenteIaDoAviso("deepseek-chat", nullptr);
  EXPECT_EQ(deepseek.chave, "ia:deepseek:");
  EXPECT_FALSE(deepseek.carregarFoto);
  EXPECT_EQ(deepseek.cor, 0xFF5786FEu);
}

} // namespace
