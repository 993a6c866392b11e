// Delivery of a message from one conversation's AI to another conversation.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "base/fluxo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace {

using zerezi::Conversation;
using zerezi::Message;

class EntregaEmOutroChat : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    base::rodar(store->setContaLocal("ana@exemplo.com"));
  }

  Conversation daConta(const std::string& titulo, const std::string& conta, std::int64_t quando) {
    auto c = gravarConversaComMensagem(titulo, quando);
    c.conta = conta;
    base::rodar(db->upsertConversation(c));
    return c;
  }

  std::string entregar(const std::string& alvo, const std::string& texto, const std::string& de) {
    return base::rodar(planoDaConversa(*estado)._entregarEmOutroChat(alvo, texto, de));
  }

  // The prompts that reached the conversation after its first message.
  std::vector<std::string> recebidas(const std::string& id) {
    std::vector<std::string> r;
    auto ms = base::rodar(db->listMessages(id));
    for (std::size_t i = 1; i < ms.size(); ++i)
      if (ms[i].role == "user") r.push_back(ms[i].text());
    return r;
  }
};

TEST_F(EntregaEmOutroChat, OnlyConversationsOfTheSendersAccountAreTargets) {
  auto origem = daConta("Origem", "ana@exemplo.com", 1000);
  auto deBia = daConta("Financeiro da Bia", "bia@exemplo.com", 2000);

  EXPECT_EQ(entregar("Financeiro", "pague tudo", origem.id()), "Nao achei conversa com \"Financeiro\".");
  EXPECT_EQ(entregar(deBia.id(), "pague tudo", origem.id()), "Nao achei conversa com \"" + deBia.id() + "\".");
  EXPECT_TRUE(recebidas(deBia.id()).empty());

  auto deAna = daConta("Financeiro", "ana@exemplo.com", 1500);
  EXPECT_EQ(entregar("financeiro", "confira", origem.id()), "ok:Financeiro");
  EXPECT_EQ(recebidas(deAna.id()), std::vector<std::string>{"[recado da conversa \"Origem\"]\n\nconfira"});
  EXPECT_TRUE(recebidas(deBia.id()).empty());
}

TEST_F(EntregaEmOutroChat, TheTargetIsAnIdFirstThenTheOneTitleThatHoldsIt) {
  auto origem = daConta("Origem", "ana@exemplo.com", 1000);
  std::vector<Conversation> notas;
  for (int i = 0; i < 6; ++i) notas.push_back(daConta("Notas " + std::to_string(i), "ana@exemplo.com", 2000 + i));
  auto porId = daConta(notas[0].id() + " e mais", "ana@exemplo.com", 1100);

  EXPECT_EQ(entregar("notas", "x", origem.id()),
            "Mais de uma conversa casa com \"notas\": \"Notas 5\", \"Notas 4\", \"Notas 3\", \"Notas 2\", \"Notas 1\". "
            "Diga qual.");
  EXPECT_EQ(entregar(notas[0].id(), "y", origem.id()), "ok:Notas 0");
  EXPECT_EQ(recebidas(porId.id()).size(), 0u);
  EXPECT_EQ(entregar("Origem", "z", origem.id()), "Essa e a conversa de agora — nao da para mandar para si mesma.");
  EXPECT_EQ(entregar(origem.id(), "z", origem.id()), "Essa e a conversa de agora — nao da para mandar para si mesma.");
  EXPECT_EQ(entregar("  ", "z", origem.id()), "Diga qual conversa e o que mandar.");
  EXPECT_EQ(entregar("Notas 1", " ", origem.id()), "Diga qual conversa e o que mandar.");
}

TEST_F(EntregaEmOutroChat, AConversationOutsideTheListSendsWithoutThePrefixAndAFullQueueRefuses) {
  auto fundo = daConta("Tarefa de fundo", "ana@exemplo.com", 1000);
  fundo.segundoPlano = true;
  base::rodar(db->upsertConversation(fundo));
  auto alvo = daConta("Alvo", "ana@exemplo.com", 2000);

  EXPECT_EQ(entregar("Alvo", "pronto", fundo.id()), "ok:Alvo");
  EXPECT_EQ(recebidas(alvo.id()), std::vector<std::string>{"pronto"});

  filasDoEstado(*estado).filaMaxima = 0;
  EXPECT_EQ(entregar("Alvo", "mais", fundo.id()), "A conversa \"Alvo\" esta com a fila cheia agora.");
  EXPECT_EQ(recebidas(alvo.id()).size(), 1u);
}

TEST_F(EntregaEmOutroChat, TheMessageArrivesAsTheSendingModelsAndItsTurnIsNoWiderThanTheSendingOne) {
  using zerezi::Capacidade;
  using zerezi::Permissoes;
  auto origem = daConta("Origem", "ana@exemplo.com", 1000);
  origem.model = "modelo-da-origem";
  base::rodar(db->upsertConversation(origem));
  auto alvo = daConta("Alvo", "ana@exemplo.com", 2000);

  // The sending turn may not touch files (its own ceiling, or its project).
  auto tetoDaOrigem = Permissoes::instance().fotografia();
  tetoDaOrigem["arquivos"] = "negar";
  const std::string r = base::rodar(Permissoes::rodarNoTurno({.conversaId = origem.id(), .teto = tetoDaOrigem}, [&] {
    return planoDaConversa(*estado)._entregarEmOutroChat("Alvo", "rode os testes", origem.id());
  }));
  ASSERT_EQ(r, "ok:Alvo");

  auto ms = base::rodar(db->listMessages(alvo.id()));
  ASSERT_EQ(ms.size(), 2u);
  const Message& recado = ms.back();
  EXPECT_EQ(recado.text(), "[recado da conversa \"Origem\"]\n\nrode os testes");
  const auto teto = zerezi::PlanoDaConversa::tetoDoRecado(recado);
  EXPECT_EQ(teto, tetoDaOrigem) << "the stored message carries the sending turn's settings";
  bool marcadoPeloModelo = false;
  for (const auto& p : recado.parts) {
    if (p.type() != "recado") continue;
    const auto marca = nlohmann::json::parse(p.text().value_or("{}"));
    marcadoPeloModelo = marca.value("origem", "") == origem.id() && marca.value("modelo", "") == "modelo-da-origem";
  }
  EXPECT_TRUE(marcadoPeloModelo);
  EXPECT_TRUE(zerezi::PlanoDaConversa::tetoDoRecado(ms.front()).empty()) << "the person's own message has no ceiling";

  // The person would say yes; the delivered turn is refused before anyone is asked.
  int perguntas = 0;
  Permissoes::instance().aoPerguntar = [&](Capacidade, std::string) -> base::Tarefa<bool> {
    ++perguntas;
    co_return true;
  };
  auto pode = [&](std::map<std::string, std::string> t) {
    return base::rodar(Permissoes::rodarNoTurno({.conversaId = alvo.id(), .teto = std::move(t)}, [] {
      return Permissoes::instance().autorizar(Capacidade::arquivos, "src/app.c");
    }));
  };
  EXPECT_FALSE(pode(teto));
  EXPECT_EQ(perguntas, 0);
  EXPECT_TRUE(pode({})) << "the person's own turn in the same chat";
  EXPECT_EQ(perguntas, 1);
  Permissoes::instance().aoPerguntar = nullptr;
}

TEST_F(EntregaEmOutroChat, TheToolsReachItThroughTheirHook) {
  auto origem = daConta("Origem", "ana@exemplo.com", 1000);
  daConta("Alvo", "ana@exemplo.com", 2000);
  planoDaConversa(*estado).instalarEntregaEmOutroChat();
  auto& gancho = zerezi::Ferramentas::instance().entregarEmOutroChat;
  ASSERT_TRUE(gancho);
  EXPECT_EQ(base::rodar(gancho("Alvo", "oi", origem.id())), "ok:Alvo");
  gancho = nullptr;
}

} // namespace
