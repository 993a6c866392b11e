// The rules and names of the inbox's desktop notices.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/avisos_de_mensagens.hpp"

using nlohmann::json;
namespace av = zerezi::avisos_de_mensagens;

TEST(AvisosDeMensagens, TheDeviceKeyNameAndTheNoticeIdAreStableHashesOfUtf16Units) {
  // Worked out by hand from the hash's definition, so a run with another
  // build or version finds the same key again.
  EXPECT_EQ(av::hash30("conta-ana"), 412763735u);
  EXPECT_EQ(av::hash30(""), 1u); // a zero hash becomes 1
  EXPECT_EQ(av::hash30("ção😀"), 348363646u); // a surrogate pair is two units
  EXPECT_EQ(av::nomeDaChaveDoAparelho("conta-ana"), "mensagens_aparelho_412763735");
  EXPECT_EQ(av::idDaConversa("canal:whatsapp:1/5511999"), 5646);
}

TEST(AvisosDeMensagens, BadgeLettersAndDisplayFields) {
  const std::vector<std::pair<std::string, std::string>> selos = {
      {"site:abc", "S"}, {"whatsapp:1", "W"}, {"instagram:9", "I"}, {"messenger:p", "M"},
      {"telegram:b", ""}, {"whatsapp", "W"}, {"", ""}};
  for (const auto& [conta, selo] : selos) EXPECT_EQ(av::seloDaConta(conta), selo) << conta;

  EXPECT_EQ(av::nomeDoAviso(json{{"visitante", {{"nome", "Ana"}, {"foto", "https://x/a.png"}}}}), "Ana");
  EXPECT_EQ(av::fotoDoAviso(json{{"visitante", {{"nome", "Ana"}, {"foto", "https://x/a.png"}}}}), "https://x/a.png");
  EXPECT_EQ(av::nomeDoAviso(json{{"visitante", "Ana"}}), "Zerezi");
  EXPECT_EQ(av::nomeDoAviso(json::object()), "Zerezi");
  EXPECT_EQ(av::linkDaConversa("whatsapp:1", "5511"), "zerezi://mensagens/whatsapp:1/5511");
}

TEST(AvisosDeMensagens, TheTimeWindowTheHoldsAndTheDeduplicationKey) {
  const double agora = 1'000'000;
  EXPECT_TRUE(av::naJanela(json{{"ts", agora - 299}}, agora));
  EXPECT_TRUE(av::naJanela(json{{"ts", agora + 300}}, agora));
  EXPECT_FALSE(av::naJanela(json{{"ts", agora - 301}}, agora));
  EXPECT_FALSE(av::naJanela(json::object(), agora));

  EXPECT_TRUE(av::retido(json{{"moderada", true}}));
  EXPECT_TRUE(av::retido(json{{"bloqueada", true}}));
  EXPECT_FALSE(av::retido(json{{"moderada", "true"}, {"bloqueada", 1}}));

  EXPECT_EQ(av::chaveDoAviso("eu", json{{"conta", "site:1"}, {"conversa", "v"}, {"evento_id", "m1"}}), "eu|site:1|v|m1");
  EXPECT_EQ(av::chaveDoAviso("eu", json{{"conta", "site:1"}, {"conversa", "v"}, {"evento_id", 17}}), "eu|site:1|v|17");
  EXPECT_EQ(av::chaveDoAviso("eu", json{{"conta", "site:1"}, {"conversa", "v"}}), "eu|site:1|v|null");
}

TEST(AvisosDeMensagens, TheNewest256KeysAreRemembered) {
  zerezi::AvisosDados d;
  EXPECT_TRUE(d.guardar("k0"));
  EXPECT_FALSE(d.guardar("k0"));
  for (int i = 1; i < 300; ++i) EXPECT_TRUE(d.guardar("k" + std::to_string(i)));
  EXPECT_EQ(d.tamanho(), 256u);
  EXPECT_FALSE(d.contem("k43"));
  EXPECT_TRUE(d.contem("k44"));
  EXPECT_TRUE(d.contem("k299"));
  // A key that fell out counts as new again.
  EXPECT_TRUE(d.guardar("k0"));
}
