#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/estado/familias/duplicadas.hpp"
#include "app/sincronizacao/conversas/duplicadas_juncao.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace {

using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;

Message msg(const std::string& conversa, const std::string& id, const std::string& role, const std::string& texto,
            std::int64_t em, std::optional<std::string> pai = {}) {
  std::vector<ContentPart> partes;
  if (!texto.empty()) partes.push_back(ContentPart::text(texto));
  Message m(id, conversa, role, partes, em, em);
  m.parentId = std::move(pai);
  return m;
}

Message imagem(const std::string& conversa, const std::string& id, std::int64_t em) {
  return Message(id, conversa, "user", {ContentPart::image("image/png", "/tmp/" + id + ".png")}, em, em);
}

Conversation conversa(const std::string& id, std::optional<std::string> remoto = {}, std::int64_t criada = 100) {
  Conversation c(id, "", "", "", "t", criada, criada);
  c.remoteId = std::move(remoto);
  return c;
}

std::vector<std::string> falas(const std::vector<Message>& ms) {
  std::vector<std::string> r;
  for (const auto& m : ms) r.push_back(m.role.substr(0, 1) + ":" + m.text());
  return r;
}

TEST(MesmasFalas, ComparesCaseAndSpacingAsideAndCutEndsOfTwelveOrMore) {
  struct Caso {
    std::string x, y;
    bool igual;
  } casos[] = {
      {"Olá   Mundo\n de novo", "olá mundo DE NOVO", true},
      {"ÁRVORE alta", "árvore alta", true},
      {"um\u00a0dois", "um dois", true},
      {"abcdefghijk", "abcdefghijk e mais", false},   // 11 characters begin the other
      {"abcdefghijkl", "abcdefghijkl e mais", true},  // 12 do
      {"abcdefghijkl e mais", "abcdefghijkl", true},
      {"", "", false},
      {"   ", "algo", false},
      {"outra coisa", "algo", false},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::mesmasFalas(c.x, c.y), c.igual) << c.x << " / " << c.y;
}

TEST(FalaComparavel, CutsAtFourHundredUtf16UnitsAfterCollapsing) {
  EXPECT_EQ(zerezi::falaComparavel(std::string(500, 'a')).size(), 400u);
  EXPECT_EQ(zerezi::falaComparavel("  A \t\n B  "), "a b");
}

TEST(PodeSerGemeaPendente, OnlySyncingForegroundUnlinkedOfTheOwnerOrOfNobody) {
  struct Caso {
    const char* nome;
    void (*mexer)(Conversation&);
    bool pode;
  } casos[] = {
      {"plain", [](Conversation&) {}, true},
      {"blank server id", [](Conversation& c) { c.remoteId = "  "; }, true},
      {"linked", [](Conversation& c) { c.remoteId = "srv"; }, false},
      {"not syncing", [](Conversation& c) { c.sincroniza = false; }, false},
      {"background", [](Conversation& c) { c.segundoPlano = true; }, false},
      {"owner", [](Conversation& c) { c.conta = "ana@x.com"; }, true},
      {"other owner", [](Conversation& c) { c.conta = "bia@x.com"; }, false},
  };
  for (const auto& c : casos) {
    Conversation conv = conversa("p");
    c.mexer(conv);
    EXPECT_EQ(zerezi::podeSerGemeaPendente(conv, "ana@x.com"), c.pode) << c.nome;
  }
}

TEST(QuemFica, TheUnlinkedOneElseTheOlderElseTheFirst) {
  EXPECT_EQ(zerezi::quemFica(conversa("a", "srv", 1), conversa("b", {}, 9)).fica.id(), "b");
  EXPECT_EQ(zerezi::quemFica(conversa("a", {}, 9), conversa("b", " srv ", 1)).fica.id(), "a");
  EXPECT_EQ(zerezi::quemFica(conversa("a", {}, 9), conversa("b", {}, 1)).fica.id(), "b");
  EXPECT_EQ(zerezi::quemFica(conversa("a", "x", 5), conversa("b", "y", 5)).fica.id(), "a");
  EXPECT_EQ(zerezi::quemFica(conversa("a", "x", 5), conversa("b", "y", 5)).sai.id(), "b");
}

TEST(ResiduoDeDazudir, OnlyExactlyOneCompanionConversationThatCameFromTheCompanion) {
  Conversation velha = conversa("dazudir-123");
  velha.origem = "dazudir";
  Conversation outraVelha = conversa("dazudir-456");
  outraVelha.origem = "dazudir";
  Conversation semOrigem = conversa("dazudir-789");
  EXPECT_TRUE(zerezi::ehResiduoDeDazudirAntiga(velha, conversa("x")));
  EXPECT_TRUE(zerezi::ehResiduoDeDazudirAntiga(conversa("x"), velha));
  EXPECT_FALSE(zerezi::ehResiduoDeDazudirAntiga(velha, outraVelha));
  EXPECT_FALSE(zerezi::ehResiduoDeDazudirAntiga(semOrigem, conversa("x")));
}

TEST(JuntarHistoricos, KeepsOneCopyOfTheSameMessageAndEveryImageOnlyOne) {
  std::vector<Message> fica = {msg("k", "k1", "user", "Oi, tudo bem?", 10), msg("k", "k2", "assistant", "Tudo!", 20)};
  std::vector<Message> sai = {msg("s", "s1", "user", "oi,  TUDO bem?", 11), imagem("s", "s2", 15),
                              msg("s", "s3", "assistant", "Tudo!", 21)};
  fica.push_back(imagem("k", "k3", 16));
  auto juntas = zerezi::juntarHistoricos("k", sai, fica);
  ASSERT_EQ(juntas.size(), 4u);
  EXPECT_EQ(falas(juntas), (std::vector<std::string>{"u:Oi, tudo bem?", "u:", "u:", "a:Tudo!"}));
  for (const auto& m : juntas) EXPECT_EQ(m.conversationId, "k");
  for (std::size_t i = 1; i < juntas.size(); ++i) EXPECT_LE(juntas[i - 1].createdAt, juntas[i].createdAt);
}

// A prompt typed twice on purpose stays twice: each message of the longer
// history stands for at most one copy in the other.
TEST(JuntarHistoricos, RepeatedPromptsAreMatchedOneToOne) {
  struct Caso {
    const char* nome;
    int naQueFica;
    int naQueSai;
    int outrasNaQueFica;
    std::size_t continues;
  } casos[] = {
      {"twice here, once there", 2, 1, 0, 2},
      {"once here, twice there", 1, 2, 0, 2},
      {"twice in both", 2, 2, 0, 2},
      {"once in both", 1, 1, 0, 1},
      // The longer history holds it once, the shorter twice.
      {"twice in the shorter history", 1, 2, 2, 2},
  };
  for (const auto& c : casos) {
    std::vector<Message> fica = {msg("k", "k0", "user", "faça o relatório", 1)};
    std::vector<Message> sai = {msg("s", "s0", "user", "faça o relatório", 1)};
    for (int i = 0; i < c.naQueFica; ++i) fica.push_back(msg("k", "kc" + std::to_string(i), "user", "continue", 10 + i));
    for (int i = 0; i < c.naQueSai; ++i) sai.push_back(msg("s", "sc" + std::to_string(i), "user", "Continue", 10 + i));
    for (int i = 0; i < c.outrasNaQueFica; ++i)
      fica.push_back(msg("k", "ko" + std::to_string(i), "assistant", "parte " + std::to_string(i), 20 + i));
    auto juntas = zerezi::juntarHistoricos("k", sai, fica);
    std::size_t n = 0;
    for (const auto& m : juntas) n += zerezi::falaComparavel(m.text()) == "continue";
    EXPECT_EQ(n, c.continues) << c.nome;
    EXPECT_EQ(juntas.size(), c.continues + 1 + c.outrasNaQueFica) << c.nome;
  }
}

TEST(JuntarHistoricos, TakenIdsMoveAsideAndRepliesFollowThem) {
  // The kept history already holds "m1" and "m1~j"; the absorbed one reuses
  // "m1" for another prompt, with a reply under it.
  std::vector<Message> fica = {msg("k", "m1", "user", "primeira", 1), msg("k", "m1~j", "assistant", "resposta 1", 2)};
  std::vector<Message> sai = {msg("s", "m1", "user", "outra pergunta", 3),
                              msg("s", "r1", "assistant", "outra resposta", 4, "m1")};
  auto juntas = zerezi::juntarHistoricos("k", sai, fica);
  ASSERT_EQ(juntas.size(), 4u);
  EXPECT_EQ(juntas[0].id(), "m1");
  EXPECT_EQ(juntas[1].id(), "m1~j");
  EXPECT_EQ(juntas[2].id(), "m1~j~");
  EXPECT_EQ(juntas[2].text(), "outra pergunta");
  EXPECT_EQ(juntas[3].id(), "r1~j");
  EXPECT_EQ(juntas[3].parentId, std::optional<std::string>("m1~j~"));
}

TEST(JuntarHistoricos, ALongerAbsorbedHistoryIsTheBaseAndParentsOutsideStayAsTheyWere) {
  std::vector<Message> fica = {msg("k", "k1", "user", "pergunta", 1)};
  std::vector<Message> sai = {msg("s", "s1", "user", "pergunta", 1), msg("s", "s2", "assistant", "resposta", 2, "s1"),
                              msg("s", "s3", "user", "e depois?", 3, "fora")};
  auto juntas = zerezi::juntarHistoricos("k", sai, fica);
  ASSERT_EQ(juntas.size(), 3u);
  EXPECT_EQ(juntas[0].id(), "s1~j");
  EXPECT_EQ(juntas[1].id(), "s2~j");
  EXPECT_EQ(juntas[1].parentId, std::optional<std::string>("s1~j"));
  EXPECT_EQ(juntas[2].parentId, std::optional<std::string>("fora"));
}

TEST(JuntarHistoricos, AReplyToALeftOutCopyHangsUnderTheKeptOne) {
  std::vector<Message> fica = {msg("k", "k1", "user", "pergunta", 1), msg("k", "k2", "assistant", "resposta", 2, "k1")};
  std::vector<Message> sai = {msg("s", "s1", "user", "pergunta", 1), msg("s", "s2", "assistant", "outra", 3, "s1")};
  auto juntas = zerezi::juntarHistoricos("k", sai, fica);
  ASSERT_EQ(juntas.size(), 3u);
  EXPECT_EQ(juntas[2].id(), "s2~j");
  EXPECT_EQ(juntas[2].parentId, std::optional<std::string>("k1"));
}

TEST(ResumoDaJuncao, NamesPathCriterionAndPairs) {
  EXPECT_EQ(zerezi::resumoDaJuncao("faxina", "atualizacao", 3),
            "conversa duplicada juntada: caminho=faxina criterio=atualizacao pares=3");
}

} // namespace
