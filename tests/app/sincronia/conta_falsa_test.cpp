// The stateful fake account as the real client sees it, and the rules the
// sync walks by.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "tests/fakes/conta_falsa.hpp"

namespace {

using fakes::ConversaFalsa;
using fakes::FalhaDaConversa;
using zerezi::LlmException;
using zerezi::ZiVidu;
using zerezi::ZuConversation;

ConversaFalsa conversaDoUsuario(const std::string& id, std::int64_t quando, int mensagens = 1) {
  ConversaFalsa c;
  c.id = id;
  c.updatedAt = quando;
  for (int i = 0; i < mensagens; ++i) c.mensagens.push_back({"m" + std::to_string(i), "user", "oi", quando});
  return c;
}

// The failure a task ends with, or none.
template <typename T>
std::optional<LlmException> falhaDe(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const LlmException& e) {
    return e;
  }
  return std::nullopt;
}

class ContaFalsaTest : public ::testing::Test {
protected:
  fakes::ServicoDeConta servico;
  fakes::ContaFalsa conta{servico};
  ZiVidu cliente{servico.endereco(), "chave", std::chrono::milliseconds(500)};
};

TEST_F(ContaFalsaTest, TheListRunsNewestFirstInPagesOfFiftyWithDeletionsOnTheFirstPage) {
  for (int i = 0; i < 120; ++i) conta.guardar(conversaDoUsuario("c" + std::to_string(i), 1000 + i / 2));
  conta.apagar("c7", 5000);

  std::vector<std::string> ids;
  std::vector<std::size_t> tamanhos;
  std::string cursor;
  for (int pagina = 0;; ++pagina) {
    zerezi::ZuPage p = base::rodar(cliente.list(cursor));
    tamanhos.push_back(p.conversations.size());
    EXPECT_EQ(p.deleted.size(), pagina == 0 ? 1u : 0u);
    for (const auto& c : p.conversations) ids.push_back(c.id);
    if (!p.hasMore) {
      EXPECT_FALSE(p.nextCursor);
      break;
    }
    cursor = p.nextCursor.value();
  }
  EXPECT_EQ(tamanhos, (std::vector<std::size_t>{50, 50, 19}));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 119u) << "no conversation twice, none left out";
  EXPECT_EQ(ids.front(), "c118") << "equal times are ordered by id";
  EXPECT_EQ(ids.back(), "c1");
  EXPECT_EQ(conta.pedidosA("GET /zu/conversations"), 3);
}

TEST_F(ContaFalsaTest, OneConversationComesWholeOrFailsTheWayItWasToldTo) {
  conta.guardar(conversaDoUsuario("ok", 10, 3));
  conta.guardar(conversaDoUsuario("quebra", 10));
  conta.guardar(conversaDoUsuario("cai", 10));
  conta.guardar(conversaDoUsuario("sumiu", 10));
  conta.falharAoBaixar("quebra", FalhaDaConversa::erroDoServidor);
  conta.falharAoBaixar("cai", FalhaDaConversa::respostaCortada);
  conta.falharAoBaixar("sumiu", FalhaDaConversa::ausente);

  ZuConversation c = base::rodar(cliente.get("ok"));
  EXPECT_EQ(c.messages.size(), 3u);
  EXPECT_EQ(c.messageCount, 3);

  struct Caso {
    const char* id;
    std::optional<int> status;
  } casos[] = {{"quebra", 500}, {"sumiu", 404}, {"nenhuma", 404}, {"cai", std::nullopt}};
  for (const auto& caso : casos) {
    auto e = falhaDe(cliente.get(caso.id));
    ASSERT_TRUE(e) << caso.id;
    EXPECT_EQ(e->status(), caso.status) << caso.id << ": " << e->error();
  }
  EXPECT_EQ(conta.baixadas(), (std::vector<std::string>{"ok", "quebra", "sumiu", "nenhuma", "cai"}));
  EXPECT_EQ(conta.pedidosA("GET /zu/conversations/{id}"), 5);
}

TEST_F(ContaFalsaTest, WritesCarryingAStaleRevisionAreRefusedNamingTheCurrentOne) {
  auto c = conversaDoUsuario("c1", 10);
  c.revision = 4;
  conta.guardar(c);
  conta.agora = 77;

  auto recusa = falhaDe(cliente.rename("c1", "Novo", 3));
  ASSERT_TRUE(recusa);
  EXPECT_EQ(recusa->status(), 409);
  EXPECT_EQ(zerezi::revisaoDoConflito(*recusa), 4);

  ZuConversation r = base::rodar(cliente.rename("c1", "Novo", 4));
  EXPECT_EQ(r.title, "Novo");
  EXPECT_EQ(r.revision, 5);
  EXPECT_EQ(conta.conversa("c1")->updatedAt, 77);

  EXPECT_EQ(zerezi::revisaoDoConflito(*falhaDe(cliente.delete_("c1", 4))), 5);
  base::rodar(cliente.delete_("c1", 5));
  EXPECT_FALSE(conta.conversa("c1"));
  EXPECT_EQ(falhaDe(cliente.get("c1"))->status(), 404);
  zerezi::ZuPage p = base::rodar(cliente.list());
  ASSERT_EQ(p.deleted.size(), 1u);
  EXPECT_EQ(p.deleted[0].id, "c1");
  EXPECT_EQ(p.deleted[0].deletedAt, 77);
  EXPECT_EQ(conta.pedidosA("PATCH /zu/conversations/{id}"), 2);
  EXPECT_EQ(conta.pedidosA("DELETE /zu/conversations/{id}"), 2);
}

TEST_F(ContaFalsaTest, WorkspaceMemoriesAndMcpsAreStoredAsSent) {
  conta.memorias = nlohmann::json::array({{{"id", "m1"}, {"texto", "gosta de chá"}, {"revisao", 2}}});
  conta.mcps = {{"servidores", nlohmann::json::array({{{"nome", "arquivos"}}})}, {"revision", 3}};
  ZiVidu::EspacoParaSalvar e;
  e.pastas = {"Trabalho"};
  base::rodar(cliente.salvarEspaco(e));
  EXPECT_EQ(base::rodar(cliente.espaco())["pastas"], nlohmann::json::array({"Trabalho"}));
  auto memorias = base::rodar(cliente.memorias());
  ASSERT_EQ(memorias.size(), 1u);
  EXPECT_EQ(memorias[0].texto, "gosta de chá");
  EXPECT_EQ(base::rodar(cliente.mcps())["revision"], 3);
  EXPECT_EQ(conta.pedidosA("PUT /zu/espaco"), 1);
  EXPECT_EQ(conta.pedidosA("GET /zu/espaco"), 1);
}

TEST(RegrasDaSincronia, PageCountOfTheStartUpRun) {
  const std::pair<std::int64_t, int> casos[] = {
      {0, 2}, {1, 1}, {50, 1}, {51, 2}, {5000, 100}, {10000, 100}, {-3, 2},
      {std::numeric_limits<std::int64_t>::max(), 100},
  };
  for (auto [n, paginas] : casos) EXPECT_EQ(zerezi::paginasParaSincronizarConta(n), paginas) << n;
}

TEST(RegrasDaSincronia, APageReachesTheLastCleanRunByItsOldestEntry) {
  auto pagina = [](std::vector<std::int64_t> tempos) {
    std::vector<ZuConversation> r;
    for (auto t : tempos) {
      ZuConversation c;
      c.updatedAt = t;
      r.push_back(c);
    }
    return r;
  };
  struct Caso {
    std::vector<std::int64_t> tempos;
    std::int64_t ultimoSync;
    bool alcancou;
  } casos[] = {
      {{300, 200}, 200'000, true},  {{300, 200}, 200'999, true}, {{300, 201}, 200'999, false},
      {{300, 200}, 0, false},       {{}, 900'000, false},        {{100, 300}, 200'000, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(zerezi::paginaAlcancouUltimoSync(pagina(c.tempos), c.ultimoSync), c.alcancou) << c.ultimoSync;
  }
}

TEST(RegrasDaSincronia, FolderConversationsMissingHereAreThoseNoLocalIdOrRemoteIdStandsFor) {
  zerezi::Conversation a("local-a", "", "", "", "a", 1, 1);
  zerezi::Conversation b("local-b", "", "", "", "b", 1, 1);
  b.remoteId = "srv-b";
  zerezi::Conversation vazio("local-c", "", "", "", "c", 1, 1);
  vazio.remoteId = "";
  const std::map<std::string, std::string> pastas = {
      {"local-a", "P"}, {"srv-b", "P"}, {"srv-x", "P"}, {"srv-y", ""}, {"srv-z", "Q"}};
  EXPECT_EQ(zerezi::idsDeProjetosAusentes({a, b, vazio}, pastas), (std::vector<std::string>{"srv-x", "srv-z"}));
}

TEST(RegrasDaSincronia, ANoticeIdIsStableAndInItsRange) {
  std::set<std::int64_t> ids;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = "srv-" + std::to_string(i);
    const auto n = zerezi::idDoAvisoDaConversa(id);
    EXPECT_GE(n, 5000);
    EXPECT_LE(n, 8999);
    EXPECT_EQ(n, zerezi::idDoAvisoDaConversa(id));
    ids.insert(n);
  }
  EXPECT_GT(ids.size(), 1000u) << "spread over the range";
}

} // namespace
