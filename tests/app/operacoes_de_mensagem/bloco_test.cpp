// Editing one prose block of a finished answer.
#include <gtest/gtest.h>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"

namespace {

using zerezi::ContentPart;
using zerezi::Message;

class EditarBloco : public teste::OperacoesTeste {};

const std::string kDoisEmails = "Duas versões:\n\n```email\nOlá, time\n```\n\nE de novo:\n\n```email\nOlá, time\n```\n";

TEST_F(EditarBloco, OnlyTheBlockAtTheIndexChangesAndTheAnswerKeepsItsOtherParts) {
  auto c = gravarConversa("Conversa", 1000);
  Message a("a1", c.id(), "assistant", {ContentPart::text(kDoisEmails), ContentPart::metadado("{}", "uso_contexto")},
            100, 100);
  base::rodar(db->upsertMessage(a));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));

  EXPECT_TRUE(base::rodar(
      operacoesDeMensagem(*estado).editarBlocoDeTextoDaMensagem("Olá, time", c.id(), "a1", "Oi, pessoal", 1)));

  const Message m = linhas(c.id())[0];
  EXPECT_EQ(m.text(), "Duas versões:\n\n```email\nOlá, time\n```\n\nE de novo:\n\n```email\nOi, pessoal\n```");
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[1].type(), "uso_contexto");
  EXPECT_GT(m.updatedAt, 100);
  EXPECT_EQ(m.syncState, "local");
  EXPECT_EQ(carregada("a1").text(), m.text());
}

TEST_F(EditarBloco, WhatIsRefusedAndWhatNeedsNoChange) {
  auto c = gravarConversa("Conversa", 1000);
  base::rodar(db->upsertMessage(Message("a1", c.id(), "assistant", {ContentPart::text(kDoisEmails)}, 100, 100)));
  Message pergunta("q1", c.id(), "user", {ContentPart::text(kDoisEmails)}, 50, 50);
  base::rodar(db->upsertMessage(pergunta));
  struct Caso {
    const char* nome;
    std::string antigo, mensagem, novo;
    int indice;
    bool resposta;
  };
  const std::vector<Caso> casos = {
      {"the same text", "Olá, time", "a1", "Olá, time", 0, true},
      {"an index past the blocks", "Olá, time", "a1", "Outro", 2, false},
      {"a text no block holds", "Tchau", "a1", "Outro", 0, false},
      {"a question", "Olá, time", "q1", "Outro", 0, false},
      {"a message that is not there", "Olá, time", "zz", "Outro", 0, false},
  };
  // The conversation is not open: the stored messages are read.
  for (const auto& caso : casos) {
    EXPECT_EQ(base::rodar(operacoesDeMensagem(*estado).editarBlocoDeTextoDaMensagem(caso.antigo, c.id(), caso.mensagem,
                                                                                    caso.novo, caso.indice)),
              caso.resposta)
        << caso.nome;
    EXPECT_EQ(linhas(c.id())[1].text(), kDoisEmails.substr(0, kDoisEmails.size() - 1)) << caso.nome;
    EXPECT_EQ(linhas(c.id())[1].updatedAt, 100) << caso.nome;
  }
  EXPECT_TRUE(
      base::rodar(operacoesDeMensagem(*estado).editarBlocoDeTextoDaMensagem("Olá, time", c.id(), "a1", "Novo", 0)));
  EXPECT_EQ(linhas(c.id())[1].text(), "Duas versões:\n\n```email\nNovo\n```\n\nE de novo:\n\n```email\nOlá, time\n```");
}

TEST_F(EditarBloco, TheAnswerStillStreamingIsRefusedAndUnchanged) {
  auto c = abrir();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Assim:\n```email\nOlá\n```\n"}, false));
  base::rodar(motorDeTurnos(*estado).send("Escreva", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] {
    auto* v = motorDeTurnos(*estado).respostaVivaDe(c.id());
    return v && v->text().find("Olá") != std::string::npos;
  }));
  const std::string viva = motorDeTurnos(*estado).respostaVivaDe(c.id())->id();
  EXPECT_FALSE(base::rodar(operacoesDeMensagem(*estado).editarBlocoDeTextoDaMensagem("Olá", c.id(), viva, "Oi", 0)));
  motorDeTurnos(*estado).stopEm(c.id());
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()); }));
  EXPECT_NE(linhas(c.id()).back().text().find("```email\nOlá\n```"), std::string::npos);
}

} // namespace
