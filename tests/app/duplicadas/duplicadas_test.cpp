#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/desktop/relato_automatico.hpp"
#include "app/estado/familias/duplicadas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::AppState;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;

constexpr std::int64_t kMinuto = 60000;

base::Tarefa<void> dormir(std::chrono::milliseconds quanto) { co_await base::esperar(quanto); }

int relatosDeDuplicadas() {
  auto c = zerezi::RelatoAutomatico::contagem();
  return c.count("conversa_duplicada") ? c["conversa_duplicada"] : 0;
}

class DuplicadasTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    agora = zerezi::NucleoDoEstado::nowMs();
    // Every link lookup finds nothing unless a test links an id.
    servico.responder("GET", "/zu/link", [this](const fakes::PedidoAoServico& p) {
      for (const auto& [local, remoto] : vinculos) {
        if (p.consulta == "client_id=" + local)
          return fakes::RespostaDoServico{200, nlohmann::json{{"conversation_id", remoto}}.dump()};
      }
      return fakes::RespostaDoServico{404, R"({"error":{"message":"sem vínculo"}})"};
    });
  }

  Conversation gravar(std::optional<std::string> remoto, std::int64_t criada, const std::vector<std::string>& falas) {
    Conversation c(zerezi::NucleoDoEstado::newId(), sincronizacaoDaConta(*estado).contaDasConversas(), "", "", "t",
                   criada, criada);
    c.remoteId = std::move(remoto);
    c.syncState = c.remoteId ? "synced" : "local";
    base::rodar(db->upsertConversation(c));
    std::int64_t em = criada;
    for (std::size_t i = 0; i < falas.size(); ++i) {
      Message m(zerezi::NucleoDoEstado::newId(), c.id(), i % 2 ? "assistant" : "user", {ContentPart::text(falas[i])},
                em, em);
      base::rodar(db->upsertMessage(m));
      em += 1000;
    }
    return c;
  }
  Conversation pendente(std::int64_t criada, const std::string& fala = "Me ajuda com o relatório") {
    return gravar(std::nullopt, criada, {fala});
  }
  Conversation ligada(const std::string& remoto, std::int64_t criada,
                      const std::string& fala = "Me ajuda com o relatório") {
    return gravar(remoto, criada, {fala, "Claro, vamos lá."});
  }
  bool existe(const Conversation& c) { return base::rodar(db->getConversation(c.id())).has_value(); }
  int conferir() {
    return base::rodar(duplicadasDaConta(*estado).conferirDuplicadas(zerezi::ZiVidu(servico.endereco(), "chave")));
  }
  int consultasDeVinculo() {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho == "/zu/link";
    return n;
  }

  fakes::ServicoDeConta servico;
  std::vector<std::pair<std::string, std::string>> vinculos;
  std::int64_t agora = 0;
};

TEST_F(DuplicadasTest, ALinkTheServiceConfirmsJoinsThePendingOneIntoItAndKeepsTheLocalId) {
  Conversation p = pendente(agora - 60 * kMinuto);
  Conversation l = ligada("srv-1", agora - 5 * 24 * 60 * kMinuto);
  vinculos = {{p.id(), "srv-1"}};
  nucleo(*estado).current = l;
  const int relatos = relatosDeDuplicadas();

  EXPECT_EQ(conferir(), 1);

  EXPECT_FALSE(existe(l));
  auto ficou = base::rodar(db->getConversation(p.id()));
  ASSERT_TRUE(ficou);
  EXPECT_EQ(ficou->remoteId, std::optional<std::string>("srv-1"));
  EXPECT_EQ(ficou->syncState, "synced");
  auto mensagens = base::rodar(db->listMessages(p.id()));
  ASSERT_EQ(mensagens.size(), 2u);
  EXPECT_EQ(mensagens[0].text(), "Me ajuda com o relatório");
  EXPECT_EQ(mensagens[1].text(), "Claro, vamos lá.");
  ASSERT_EQ(duplicadasDaConta(*estado).juncoesFeitas.size(), 1u);
  EXPECT_EQ(duplicadasDaConta(*estado).juncoesFeitas[0].caminho, "faxina");
  EXPECT_EQ(duplicadasDaConta(*estado).juncoesFeitas[0].criterio, "vinculo");
  EXPECT_TRUE(store->faxinaDuplicadasFeita());
  EXPECT_EQ(relatosDeDuplicadas(), relatos + 1);
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), p.id());
}

TEST_F(DuplicadasTest, TheSameFirstPromptJoinsByContentWithinTenMinutesOnly) {
  struct Caso {
    std::int64_t minutos;
    int juntadas;
  } casos[] = {{9, 1}, {-9, 1}, {11, 0}};
  for (const auto& c : casos) {
    Conversation p = pendente(agora - 120 * kMinuto);
    Conversation l = ligada("srv-" + std::to_string(c.minutos), agora - 120 * kMinuto + c.minutos * kMinuto,
                            "  me AJUDA com o   relatório ");
    EXPECT_EQ(conferir(), c.juntadas) << c.minutos;
    EXPECT_EQ(existe(l), c.juntadas == 0) << c.minutos;
    if (c.juntadas) {
      EXPECT_EQ(duplicadasDaConta(*estado).juncoesFeitas.back().criterio, "conteudo");
    }
    base::rodar(db->deleteConversation(p.id()));
    base::rodar(db->deleteConversation(l.id()));
  }
}

TEST_F(DuplicadasTest, SeveralLookAlikesLeaveThePendingConversationAlone) {
  Conversation p = pendente(agora - 30 * kMinuto);
  std::vector<Conversation> parecidas;
  for (int i = 0; i < 3; ++i) parecidas.push_back(ligada("srv-" + std::to_string(i), agora - 30 * kMinuto + i * kMinuto));

  EXPECT_EQ(conferir(), 0);
  EXPECT_TRUE(existe(p));
  for (const auto& c : parecidas) EXPECT_TRUE(existe(c));
}

TEST_F(DuplicadasTest, OtherFirstPromptsBusyOnesAndPendingWithoutPromptAreNotJoined) {
  Conversation p = pendente(agora - 30 * kMinuto);
  Conversation outra = ligada("srv-outra", agora - 29 * kMinuto, "Outra pergunta qualquer");
  Conversation semFala = gravar(std::nullopt, agora - 30 * kMinuto, {});
  Conversation ocupada = ligada("srv-ocupada", agora - 29 * kMinuto);
  motorDeTurnos(*estado)._preparando.insert(ocupada.id());

  EXPECT_EQ(conferir(), 0);
  for (const auto& c : {p, outra, semFala, ocupada}) EXPECT_TRUE(existe(c));
}

TEST_F(DuplicadasTest, OnlyThirtyLinkLookupsPerPass) {
  for (int i = 0; i < 31; ++i) pendente(agora - (100 + i) * kMinuto, "pergunta " + std::to_string(i));
  conferir();
  EXPECT_EQ(consultasDeVinculo(), 30);
}

TEST_F(DuplicadasTest, CleanUpJoinsAreReportedOnceInTotalAndLaterOnesOneByOne) {
  for (int i = 0; i < 2; ++i) {
    Conversation p = pendente(agora - (60 + i) * kMinuto, "pergunta " + std::to_string(i));
    ligada("srv-" + std::to_string(i), agora - 10 * 24 * 60 * kMinuto);
    vinculos.emplace_back(p.id(), "srv-" + std::to_string(i));
  }
  const int antes = relatosDeDuplicadas();
  EXPECT_EQ(conferir(), 2);
  EXPECT_EQ(relatosDeDuplicadas(), antes + 1);
  EXPECT_EQ(duplicadasDaConta(*estado).juncoesRelatadas, 0);

  Conversation p = pendente(agora - 5 * kMinuto, "mais uma");
  ligada("srv-novo", agora - 10 * 24 * 60 * kMinuto);
  vinculos.emplace_back(p.id(), "srv-novo");
  EXPECT_EQ(conferir(), 1);
  EXPECT_EQ(duplicadasDaConta(*estado).juncoesFeitas.back().caminho, "guarda");
  EXPECT_EQ(duplicadasDaConta(*estado).juncoesRelatadas, 1);
  EXPECT_EQ(relatosDeDuplicadas(), antes + 2);
}

TEST_F(DuplicadasTest, TheGuardPassLooksOnlyAtTheLastThirtyDays) {
  base::rodar(store->setFaxinaDuplicadasFeita());
  Conversation velha = pendente(agora - 31LL * 24 * 60 * kMinuto);
  ligada("srv-velha", agora - 40LL * 24 * 60 * kMinuto);
  vinculos = {{velha.id(), "srv-velha"}};
  EXPECT_EQ(conferir(), 0);
  EXPECT_EQ(consultasDeVinculo(), 0);
}

TEST_F(DuplicadasTest, ABusyPairIsJoinedOnceBothAreFreeAndASecondRequestStartsNothing) {
  duplicadasDaConta(*estado).esperaDaJuncaoAdiada = 20ms;
  Conversation p = pendente(agora - 10 * kMinuto);
  Conversation l = ligada("srv-1", agora - 9 * kMinuto);
  motorDeTurnos(*estado)._preparando.insert(p.id());

  EXPECT_FALSE(base::rodar(duplicadasDaConta(*estado)._juntarDuplicadas(p, l, "chegada", "client_id")));
  EXPECT_FALSE(base::rodar(duplicadasDaConta(*estado)._juntarDuplicadas(l, p, "chegada", "client_id")));
  EXPECT_EQ(duplicadasDaConta(*estado)._juncoesAdiadas.size(), 1u);
  base::rodar(dormir(150ms));
  EXPECT_TRUE(existe(l));

  motorDeTurnos(*estado)._preparando.erase(p.id());
  for (int i = 0; i < 100 && !duplicadasDaConta(*estado)._juncoesAdiadas.empty(); ++i) base::rodar(dormir(20ms));
  EXPECT_TRUE(duplicadasDaConta(*estado)._juncoesAdiadas.empty());
  EXPECT_FALSE(existe(l));
  EXPECT_TRUE(existe(p));
  ASSERT_EQ(duplicadasDaConta(*estado).juncoesFeitas.size(), 1u);
  EXPECT_EQ(duplicadasDaConta(*estado).juncoesFeitas[0].caminho, "chegada");
}

TEST_F(DuplicadasTest, JoiningAConversationWithItselfDoesNothing) {
  Conversation p = pendente(agora);
  EXPECT_FALSE(base::rodar(duplicadasDaConta(*estado)._juntarDuplicadas(p, p, "vinculo", "vinculo")));
  EXPECT_TRUE(existe(p));
  EXPECT_TRUE(duplicadasDaConta(*estado).juncoesFeitas.empty());
}

} // namespace
