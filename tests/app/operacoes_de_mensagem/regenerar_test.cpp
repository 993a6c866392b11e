// Answering the last question again.
#include <gtest/gtest.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"

namespace {

using zerezi::Message;

class Regenerar : public teste::OperacoesTeste {};

TEST_F(Regenerar, AnAnswerAndItsContinuationGiveWayToOneNewAnswerToTheSameQuestion) {
  auto c = conversaCom({{"q1", "user", "Primeira"},
                        {"a1", "assistant", "Resposta um"},
                        {"q2", "user", "Segunda"},
                        {"a2", "assistant", "Metade"},
                        {"a3", "assistant", "e continuação"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"De novo"}));

  base::rodar(operacoesDeMensagem(*estado).regenerate());

  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 4u);
  EXPECT_EQ(resumo(c.id())[2], "q2:user:Segunda");
  EXPECT_EQ(ms[3].role, "assistant");
  EXPECT_EQ(ms[3].text(), "De novo");
  EXPECT_EQ(ms[3].status, "completed");
  EXPECT_EQ(ms[3].parentId, "q2");
  EXPECT_EQ(resumoAberto(), resumo(c.id()));
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  const auto h = historico(provedor.pedidos()[0]);
  EXPECT_EQ(h.back(), std::make_pair(std::string("user"), std::string("Segunda")));
  for (const auto& [papel, texto] : h) EXPECT_NE(texto, "Metade") << "the replaced answer left the context";
}

// Regenerating used to delete every trailing answer and then find nothing to
// ask: a conversation of answers only was emptied.
TEST_F(Regenerar, WithNoQuestionLeftNothingIsDeleted) {
  struct Caso {
    const char* nome;
    std::vector<Linha> linhas;
  };
  const std::vector<Caso> casos = {
      {"only answers", {{"a1", "assistant", "Boas-vindas"}, {"a2", "assistant", "Mais uma"}}},
      {"a summary and an answer", {{"s1", "summary", "Resumo da conversa"}, {"a1", "assistant", "Resposta"}}},
  };
  for (const auto& caso : casos) {
    auto c = conversaCom(caso.linhas);
    const auto antes = resumo(c.id());
    base::rodar(operacoesDeMensagem(*estado).regenerate());
    EXPECT_EQ(resumo(c.id()), antes) << caso.nome;
    EXPECT_EQ(resumoAberto(), antes) << caso.nome;
  }
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(Regenerar, ABusyConversationIsLeftAlone) {
  // Streaming: the live answer and its question stay as they are.
  auto c = conversaCom({{"q1", "user", "Antiga"}, {"a1", "assistant", "Velha"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"Metade"}, false));
  base::rodar(motorDeTurnos(*estado).send("Nova", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).streaming() && provedor.pedidos().size() == 1u; }));
  const auto durante = resumo(c.id());
  base::rodar(operacoesDeMensagem(*estado).regenerate());
  EXPECT_EQ(resumo(c.id()), durante);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
  motorDeTurnos(*estado).stopEm(c.id());
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()); }));

  // Prompts waiting in its queue.
  auto d = conversaCom({{"q1", "user", "Pergunta"}, {"a1", "assistant", "Resposta"}});
  Message espera("q2", d.id(), "user", {zerezi::ContentPart::text("Depois")}, 5000, 5000);
  espera.status = "queued";
  filasDoEstado(*estado).filas[d.id()] = {espera};
  base::rodar(operacoesDeMensagem(*estado).regenerate());
  EXPECT_EQ(resumo(d.id()), (std::vector<std::string>{"q1:user:Pergunta", "a1:assistant:Resposta"}));
  EXPECT_EQ(provedor.pedidos().size(), 1u);
  filasDoEstado(*estado).filas.clear();
}

TEST_F(Regenerar, WithoutAnOpenConversationNothingHappens) {
  auto c = gravarConversa("Fechada", 1000);
  base::rodar(db->upsertMessage(Message("q1", c.id(), "user", {zerezi::ContentPart::text("Oi")}, 10, 10)));
  base::rodar(db->upsertMessage(Message("a1", c.id(), "assistant", {zerezi::ContentPart::text("Olá")}, 20, 20)));
  base::rodar(operacoesDeMensagem(*estado).regenerate());
  EXPECT_EQ(linhas(c.id()).size(), 2u);
  EXPECT_TRUE(provedor.pedidos().empty());
}

} // namespace
