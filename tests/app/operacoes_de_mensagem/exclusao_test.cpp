// Deleting one message.
#include <gtest/gtest.h>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"

namespace {

class Apagar : public teste::OperacoesTeste {};

TEST_F(Apagar, TheMessageLeavesTheDatabaseAndTheOpenList) {
  auto c = conversaCom({{"q1", "user", "Oi"}, {"a1", "assistant", "Olá"}, {"q2", "user", "Tchau"}});
  int avisos = 0;
  auto ouvinte = nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  EXPECT_TRUE(base::rodar(operacoesDeMensagem(*estado).deleteMessage("a1")));
  EXPECT_EQ(resumo(c.id()), (std::vector<std::string>{"q1:user:Oi", "q2:user:Tchau"}));
  EXPECT_EQ(resumoAberto(), resumo(c.id()));
  EXPECT_GT(avisos, 0);
  nucleo(*estado).removerOuvinte(ouvinte);
}

// Deleting the answer being streamed used to work for a moment: the turn's
// next save wrote it back.
TEST_F(Apagar, TheAnswerATurnStillWritesIsRefusedWhileItsQuestionMayGo) {
  auto c = conversaCom({{"q0", "user", "Antes"}, {"a0", "assistant", "Resposta antiga"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"Metade"}, false));
  base::rodar(motorDeTurnos(*estado).send("Nova", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] {
    auto* v = motorDeTurnos(*estado).respostaVivaDe(c.id());
    return v && v->text() == "Metade";
  }));
  const std::string viva = motorDeTurnos(*estado).respostaVivaDe(c.id())->id();

  EXPECT_FALSE(base::rodar(operacoesDeMensagem(*estado).deleteMessage(viva)));
  EXPECT_TRUE(base::rodar(operacoesDeMensagem(*estado).deleteMessage("a0"))) << "an older answer is not the turn's";

  motorDeTurnos(*estado).stopEm(c.id());
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()); }));
  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(ms[2].id(), viva);
  EXPECT_EQ(ms[2].status, "cancelled");
  EXPECT_EQ(ms[2].text(), "Metade");

  // Once the turn is over it goes like any other, and stays gone.
  EXPECT_TRUE(base::rodar(operacoesDeMensagem(*estado).deleteMessage(viva)));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(resumo(c.id()), (std::vector<std::string>{"q0:user:Antes", ms[1].id() + ":user:Nova"}));
}

} // namespace
