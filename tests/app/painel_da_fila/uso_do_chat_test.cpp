#include "app/chat/compositor/uso_do_chat.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

namespace u = uso_do_chat;

TEST(UsoDaFolha, WhenTheDailyCountersReset) {
  struct Caso {
    nlohmann::json diaEm;
    std::optional<std::string> texto;
  };
  const Caso casos[] = {
      {nullptr, std::nullopt},
      {0, std::nullopt},
      {59, "em 0min"},
      {3725, "em 1h 2min"},
      {86399, "em 23h 59min"},
      {86400, "amanhã"},
      {129599, "amanhã"},
      {129600, "em 2 dias"},
      {3725.9, "em 1h 2min"},
      {"3725", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.diaEm.dump());
    nlohmann::json uso = {{"reinicia", {{"dia_em", c.diaEm}}}};
    EXPECT_EQ(u::reiniciaEm(&uso), c.texto);
  }
  EXPECT_EQ(u::reiniciaEm(nullptr), std::nullopt);
}

TEST(UsoDaFolha, QuotaNearItsEndWithoutDividingByZero) {
  const nlohmann::json quase = {{"respostas", 95}, {"limite", 100}, {"tokens", 0}, {"limite_tokens", 0}};
  EXPECT_TRUE(u::cotaNoFim(&quase, false));
  EXPECT_FALSE(u::cotaNoFim(&quase, true)) << "an unlimited account or an administrator is already free";
  const nlohmann::json zerado = {{"respostas", 5}, {"limite", 0}, {"tokens", 50}, {"limite_tokens", 0}};
  EXPECT_FALSE(u::cotaNoFim(&zerado, false));
  const nlohmann::json tokens = {{"respostas", 1}, {"limite", 100}, {"tokens", 900}, {"limite_tokens", 1000}};
  EXPECT_TRUE(u::cotaNoFim(&tokens, false));
  EXPECT_FALSE(u::cotaNoFim(nullptr, false));
  EXPECT_EQ(u::fracao(5, 0), 0);
  EXPECT_DOUBLE_EQ(u::fracao(95, 100), 0.95);
}

TEST(UsoDaFolha, TheMetersOwnNumbersKeepFreeTokensInsideTheWindow) {
  auto r = u::usoDeReserva(UsoContexto{.fracao = 1, .janela = 1000, .total = 1500});
  EXPECT_EQ(r.livres, 0);
  EXPECT_EQ(r.mensagens, 1500);
  r = u::usoDeReserva(UsoContexto{.fracao = 0, .janela = 1000, .total = -20});
  EXPECT_EQ(r.livres, 1000);
  r = u::usoDeReserva(UsoContexto{.fracao = 0, .janela = 0, .total = 30});
  EXPECT_EQ(r.livres, 0);
  EXPECT_FALSE(r.medido);
}

TEST(UsoDaFolha, WhichLimitsBlockShows) {
  const nlohmann::json uso = {{"hoje", nlohmann::json::object()}};
  const nlohmann::json ilimitado = {{"ilimitado", true}};
  EXPECT_EQ(u::blocoDeLimites({.gerenciado = false, .carregando = true, .admin = true}, &uso),
            u::BlocoDeLimites::viaApi);
  EXPECT_EQ(u::blocoDeLimites({.gerenciado = true, .carregando = true, .admin = true}, &uso),
            u::BlocoDeLimites::carregando);
  EXPECT_EQ(u::blocoDeLimites({.gerenciado = true, .carregando = false, .admin = true}, &uso),
            u::BlocoDeLimites::administrador);
  EXPECT_EQ(u::blocoDeLimites({.gerenciado = true, .carregando = false, .admin = false}, nullptr),
            u::BlocoDeLimites::semConta);
  EXPECT_EQ(u::blocoDeLimites({.gerenciado = true, .carregando = false, .admin = false}, &ilimitado),
            u::BlocoDeLimites::ilimitado);
  EXPECT_EQ(u::blocoDeLimites({.gerenciado = true, .carregando = false, .admin = false}, &uso),
            u::BlocoDeLimites::faixas);
}

class MensagensDaFolha : public teste::EstadoTeste {};

TEST_F(MensagensDaFolha, TheLiveAnswerIsCountedOnce) {
  Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
  nucleo(*estado).current = c;
  const Message pergunta(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("oi")}, 2, 2);
  nucleo(*estado).messages = {pergunta};
  auto& sessao = motorDeTurnos(*estado)._sessaoDe(c.id());
  sessao.viva = std::make_unique<Message>(NucleoDoEstado::newId(), c.id(), "assistant",
                                              std::vector<ContentPart>{ContentPart::text("resp")}, 3, 3);
  EXPECT_EQ(mensagensDaFolha(*estado, nullptr, nullptr).size(), 2u);
  nucleo(*estado).messages.push_back(*sessao.viva);
  EXPECT_EQ(mensagensDaFolha(*estado, nullptr, nullptr).size(), 2u);
  // Another conversation: the messages given, with nothing live.
  Conversation outra(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
  const std::vector<Message> dadas{pergunta};
  EXPECT_EQ(mensagensDaFolha(*estado, &outra, &dadas).size(), 1u);
  EXPECT_TRUE(mensagensDaFolha(*estado, &outra, nullptr).empty());
}

} // namespace
} // namespace zerezi
