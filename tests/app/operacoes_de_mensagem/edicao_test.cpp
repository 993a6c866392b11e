// Editing a sent question and sending it again.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"

namespace {

using zerezi::ContentPart;
using zerezi::Message;

class EditarEReenviar : public teste::OperacoesTeste {
protected:
  // A question with a document beside its text.
  Message comDocumento(const std::string& conversa) {
    ContentPart::Campos d;
    d.type = "doc";
    d.path = raiz_ + "/relatorio.txt";
    d.nome = "relatorio.txt";
    d.mime = "text/plain";
    d.lido = false;
    d.motivo = "formato não suportado";
    d.storage = "local";
    std::ofstream(*d.path) << "conteúdo";
    Message m("q2", conversa, "user", {ContentPart::text("Segunda"), ContentPart(std::move(d))}, 1200, 1200);
    base::rodar(db->upsertMessage(m));
    return m;
  }
};

TEST_F(EditarEReenviar, TheQuestionAndEverythingAfterItGiveWayToTheNewQuestionWithTheSameAttachments) {
  auto c = conversaCom({{"q1", "user", "Primeira"}, {"a1", "assistant", "Resposta um"}});
  const Message q2 = comDocumento(c.id());
  base::rodar(db->upsertMessage(Message("a2", c.id(), "assistant", {ContentPart::text("Resposta dois")}, 1300, 1300)));
  base::rodar(db->upsertMessage(Message("q3", c.id(), "user", {ContentPart::text("Terceira")}, 1400, 1400)));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  provedor.responder("POST", "/v1/chat/completions", resposta({"Nova resposta"}));

  base::rodar(operacoesDeMensagem(*estado).editAndResend(q2, "  Segunda, melhor  "));

  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 4u);
  EXPECT_EQ(ms[0].id(), "q1");
  EXPECT_EQ(ms[1].id(), "a1");
  const Message& nova = ms[2];
  EXPECT_NE(nova.id(), "q2");
  EXPECT_EQ(nova.role, "user");
  EXPECT_EQ(nova.text(), "Segunda, melhor");
  ASSERT_EQ(nova.docs().size(), 1u);
  EXPECT_EQ(nova.docs()[0].campos().nome, "relatorio.txt");
  EXPECT_EQ(ms[3].text(), "Nova resposta");
  EXPECT_EQ(ms[3].parentId, nova.id());
  EXPECT_EQ(resumoAberto(), resumo(c.id()));
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  for (const auto& [papel, texto] : historico(provedor.pedidos()[0])) {
    EXPECT_EQ(texto.find("Resposta dois"), std::string::npos);
    EXPECT_EQ(texto.find("Terceira"), std::string::npos);
  }
}

// Each of these would have deleted the question and sent nothing in its place.
TEST_F(EditarEReenviar, WhatCannotBeSentInItsPlaceDeletesNothing) {
  auto c = conversaCom({{"q1", "user", "Primeira"}, {"a1", "assistant", "Resposta"}});
  auto outra = gravarConversa("Outra", 1000);
  Message alheia("x1", outra.id(), "user", {ContentPart::text("De outra conversa")}, 500, 500);
  base::rodar(db->upsertMessage(alheia));
  const auto antes = resumo(c.id());

  base::rodar(operacoesDeMensagem(*estado).editAndResend(carregada("q1"), "   "));
  EXPECT_EQ(resumo(c.id()), antes) << "a blank question without attachments";
  base::rodar(operacoesDeMensagem(*estado).editAndResend(alheia, "Nova"));
  EXPECT_EQ(resumo(c.id()), antes) << "a question of another conversation";
  EXPECT_EQ(linhas(outra.id()).size(), 1u);

  // No engine to answer: the send would be refused after the deletion.
  provedoresEMotores(*estado).providers.clear();
  base::rodar(operacoesDeMensagem(*estado).editAndResend(carregada("q1"), "Nova"));
  EXPECT_EQ(resumo(c.id()), antes) << "no engine";
  // Read as a report command, but no report server takes it: the ordinary
  // entry then refuses for want of an engine.
  base::rodar(operacoesDeMensagem(*estado).editAndResend(carregada("q1"), "Agende um relatório diário das vendas às 9h"));
  EXPECT_EQ(resumo(c.id()), antes) << "a report command nobody takes";
  EXPECT_TRUE(provedor.pedidos().empty());
}

// The send refuses only after the edit has begun waiting on the database:
// the old turn must still be there, stored and loaded, and nothing is sent.
TEST_F(EditarEReenviar, ASendRefusedWhileTheEditWaitsKeepsEveryMessage) {
  const auto provedores = provedoresEMotores(*estado).providers;
  struct Caso {
    std::string nome;
    std::function<void(const std::string&)> entretanto;
    std::function<void()> depois;
  };
  // The account change goes last: the others run under the first account.
  const std::vector<Caso> casos = {
      {"the conversation got busy", [&](const std::string& id) { motorDeTurnos(*estado)._preparando.insert(id); },
       [&] { motorDeTurnos(*estado)._preparando.clear(); }},
      {"the engine is gone", [&](const std::string&) { provedoresEMotores(*estado).providers.clear(); },
       [&] { provedoresEMotores(*estado).providers = provedores; }},
      {"the account changed", [&](const std::string&) { base::rodar(store->setContaLocal("outra@conta")); }, [] {}},
  };
  for (const auto& caso : casos) {
    auto c = conversaCom({{"q1", "user", "Primeira"}, {"a1", "assistant", "Resposta um"},
                          {"q2", "user", "Segunda"}, {"a2", "assistant", "Resposta dois"}});
    const auto antes = resumo(c.id());
    ASSERT_EQ(resumoAberto(), antes) << caso.nome;
    bool fim = false;
    auto edicao = [&]() -> base::Tarefa<void> {
      try {
        co_await operacoesDeMensagem(*estado).editAndResend(carregada("q2"), "Trocada");
      } catch (const zerezi::ErroDeEstado&) {
      }
      fim = true;
    };
    base::disparar(edicao(), "edicao");
    caso.entretanto(c.id());
    ASSERT_TRUE(teste::esperarAte([&] { return fim; })) << caso.nome;
    EXPECT_EQ(resumo(c.id()), antes) << caso.nome;
    if (nucleo(*estado).current && nucleo(*estado).current->id() == c.id()) {
      EXPECT_EQ(resumoAberto(), antes) << caso.nome;
    }
    EXPECT_TRUE(provedor.pedidos().empty()) << caso.nome;
    caso.depois();
  }
}

TEST_F(EditarEReenviar, ABusyConversationIsLeftAlone) {
  auto c = conversaCom({{"q1", "user", "Primeira"}, {"a1", "assistant", "Resposta"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"Metade"}, false));
  base::rodar(motorDeTurnos(*estado).send("Outra", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).streaming() && provedor.pedidos().size() == 1u; }));
  const auto durante = resumo(c.id());
  base::rodar(operacoesDeMensagem(*estado).editAndResend(carregada("q1"), "Trocada"));
  EXPECT_EQ(resumo(c.id()), durante);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

} // namespace
