#include <gtest/gtest.h>

#include <glib.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "core/tarefas/status_das_conversas.hpp"

using zerezi::StatusNaLista;
using zerezi::StatusDasConversas;
using zerezi::TrabalhoNaLista;

namespace {

struct Vigia : ::testing::Test {
  // The source outlives the status that listens to it.
  base::Ouvivel fonte;
  StatusDasConversas status;
  std::optional<std::string> foco = "c1";
  std::map<std::string, TrabalhoNaLista> trabalho;
  // What a listener saw for c1 on each notification.
  std::vector<std::optional<StatusNaLista>> vistos;

  void SetUp() override {
    status.vigiar({&fonte}, [this] { return foco; }, [this] { return trabalho; });
    status.adicionarOuvinte([this] {
      auto it = status.estados.find("c1");
      vistos.push_back(it == status.estados.end() ? std::nullopt : std::optional(it->second));
    });
  }
};

base::Tarefa<int> operacao(std::vector<std::optional<StatusNaLista>>* durante, StatusDasConversas* s) {
  auto it = s->estados.find("c1");
  durante->push_back(it == s->estados.end() ? std::nullopt : std::optional(it->second));
  co_await base::esperar(std::chrono::milliseconds(1));
  co_return 42;
}

base::Tarefa<int> falha() {
  co_await base::esperar(std::chrono::milliseconds(1));
  throw std::runtime_error("recusado");
}

} // namespace

TEST_F(Vigia, MarksTheConversationWaitingOnlyWhileTheOperationRuns) {
  trabalho["c1"] = TrabalhoNaLista::rodando;
  fonte.notifyListeners();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  vistos.clear();
  std::vector<std::optional<StatusNaLista>> durante;
  EXPECT_EQ(base::rodar(StatusDasConversas::naConversa(
                "c1", [&] { return status.aguardandoEnquanto(operacao(&durante, &status)); })),
            42);
  ASSERT_EQ(durante.size(), 1u);
  EXPECT_EQ(durante[0], StatusNaLista::atencao);
  // Told before and after; afterwards the work map decides again.
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_EQ(vistos[0], StatusNaLista::atencao);
  EXPECT_EQ(vistos[1], StatusNaLista::rodando);
  EXPECT_FALSE(status.aguardando("c1"));
}

TEST_F(Vigia, AFailureStillEndsTheWaitAndPassesOn) {
  EXPECT_THROW(base::rodar(StatusDasConversas::naConversa("c1", [&] { return status.aguardandoEnquanto(falha()); })),
               std::runtime_error);
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_EQ(vistos[0], StatusNaLista::atencao);
  EXPECT_EQ(vistos[1], std::nullopt);
  EXPECT_FALSE(status.aguardando("c1"));
}

// A prompt of no conversation's work marks none, not even the open one.
TEST_F(Vigia, OutsideAConversationsWorkItOnlyRunsTheOperation) {
  std::vector<std::optional<StatusNaLista>> durante;
  EXPECT_EQ(base::rodar(status.aguardandoEnquanto(operacao(&durante, &status))), 42);
  EXPECT_TRUE(vistos.empty());
  EXPECT_TRUE(status.estados.empty());
}

// A prompt raised inside a tool call of c2 counts for c2 while c1 is in
// focus, even after the call has waited; work started elsewhere does not.
TEST_F(Vigia, APromptInsideAConversationsWorkCountsForThatConversationNotTheOneInFocus) {
  std::vector<bool> c2Aguardando, c1Aguardando;
  auto pergunta = [&]() -> base::Tarefa<int> {
    c2Aguardando.push_back(status.aguardando("c2"));
    c1Aguardando.push_back(status.aguardando("c1"));
    co_return 7;
  };
  auto chamada = [&]() -> base::Tarefa<int> {
    co_await base::esperar(std::chrono::milliseconds(1));
    EXPECT_EQ(StatusDasConversas::conversaDaZona(), "c2");
    co_return co_await status.aguardandoEnquanto(pergunta());
  };
  EXPECT_EQ(base::rodar(StatusDasConversas::naConversa("c2", chamada)), 7);
  EXPECT_EQ(c2Aguardando, std::vector<bool>{true});
  EXPECT_EQ(c1Aguardando, std::vector<bool>{false});
  EXPECT_FALSE(status.aguardando("c2"));
  EXPECT_EQ(StatusDasConversas::conversaDaZona(), std::nullopt);
  // Outside every conversation's work nothing is marked.
  EXPECT_EQ(base::rodar(status.aguardandoEnquanto(pergunta())), 7);
  EXPECT_EQ(c1Aguardando.back(), false);
}

TEST_F(Vigia, NestedWaitsOfOneConversationEndWithTheLast) {
  std::vector<std::optional<StatusNaLista>> durante;
  auto externa = [&]() -> base::Tarefa<int> {
    int a = co_await status.aguardandoEnquanto(operacao(&durante, &status));
    // The outer wait still holds.
    EXPECT_TRUE(status.aguardando("c1"));
    co_return a;
  };
  auto dentro = [&] {
    auto t = externa();
    return status.aguardandoEnquanto(std::move(t));
  };
  EXPECT_EQ(base::rodar(StatusDasConversas::naConversa("c1", dentro)), 42);
  EXPECT_FALSE(status.aguardando("c1"));
}

// A burst of changes is read once, when the current work yields.
void deixarORestoCorrer() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST_F(Vigia, RecomputesWhenAWatchedSourceChanges) {
  trabalho["c2"] = TrabalhoNaLista::falhou;
  fonte.notifyListeners();
  fonte.notifyListeners();
  const auto antes = vistos.size();
  deixarORestoCorrer();
  EXPECT_EQ(status.estados.at("c2"), StatusNaLista::falhou);
  EXPECT_EQ(vistos.size(), antes + 1) << "two changes, one re-read";
  status.pararDeVigiar();
  trabalho["c2"] = TrabalhoNaLista::rodando;
  fonte.notifyListeners();
  deixarORestoCorrer();
  EXPECT_EQ(status.estados.at("c2"), StatusNaLista::falhou);
  EXPECT_EQ(fonte.quantidadeDeOuvintes(), 0u);
}

TEST(StatusNaLista, WhatWasSeenWhileOpenNoLongerShows) {
  StatusDasConversas s;
  using W = std::map<std::string, TrabalhoNaLista>;
  auto status = [&](const W& w, const std::string& atual, std::set<std::string> n = {}) {
    s.observar(w, atual, n);
    return s.todos(w, n);
  };
  // Work of a closed conversation ends: finished until it is opened.
  EXPECT_EQ(status({{"c2", TrabalhoNaLista::rodando}}, "c1").at("c2"), StatusNaLista::rodando);
  EXPECT_EQ(status({}, "c1").at("c2"), StatusNaLista::concluido);
  EXPECT_EQ(status({}, "c2").count("c2"), 0u);
  // The open conversation's end shows nothing.
  status({{"c1", TrabalhoNaLista::rodando}}, "c1");
  EXPECT_TRUE(status({}, "c1").empty());
  // A failure shows until it was open once while failed; running again
  // clears the seen mark.
  EXPECT_EQ(status({{"c3", TrabalhoNaLista::falhou}}, "c1").at("c3"), StatusNaLista::falhou);
  EXPECT_EQ(status({{"c3", TrabalhoNaLista::falhou}}, "c3").count("c3"), 0u);
  EXPECT_EQ(status({{"c3", TrabalhoNaLista::falhou}}, "c1").count("c3"), 0u);
  status({{"c3", TrabalhoNaLista::rodando}}, "c1");
  EXPECT_EQ(status({{"c3", TrabalhoNaLista::falhou}}, "c1").at("c3"), StatusNaLista::falhou);
  // Who needs the person calls for attention until opened.
  EXPECT_EQ(status({}, "c1", {"c4"}).at("c4"), StatusNaLista::atencao);
  EXPECT_EQ(status({}, "c4", {"c4"}).count("c4"), 0u);
  EXPECT_EQ(status({}, "c1", {"c4"}).count("c4"), 0u);
}

// An unseen failure outranks an open prompt, a prompt outranks running work,
// and running work outranks a paused task's need of the person.
TEST(StatusNaLista, TheFirstRuleThatAppliesGivesTheStatus) {
  StatusDasConversas s;
  const std::map<std::string, TrabalhoNaLista> w = {{"falhou+pergunta", TrabalhoNaLista::falhou},
                                                    {"rodando+pergunta", TrabalhoNaLista::rodando},
                                                    {"rodando+pausa", TrabalhoNaLista::rodando},
                                                    {"parado+pausa", TrabalhoNaLista::parado}};
  const std::set<std::string> precisam = {"rodando+pausa", "parado+pausa"};
  s.observar(w, "", precisam);
  std::map<std::string, StatusNaLista> durante;
  auto pergunta = [&]() -> base::Tarefa<int> {
    durante = s.todos(w, precisam);
    co_return 0;
  };
  auto duas = [&]() -> base::Tarefa<int> {
    co_await StatusDasConversas::naConversa("falhou+pergunta", [&] { return s.aguardandoEnquanto(pergunta()); });
    co_return 0;
  };
  base::rodar(StatusDasConversas::naConversa("rodando+pergunta", [&] { return s.aguardandoEnquanto(duas()); }));
  EXPECT_EQ(durante, (std::map<std::string, StatusNaLista>{{"falhou+pergunta", StatusNaLista::falhou},
                                                           {"rodando+pergunta", StatusNaLista::atencao},
                                                           {"rodando+pausa", StatusNaLista::rodando},
                                                           {"parado+pausa", StatusNaLista::atencao}}));
  // With the prompts closed the work decides again.
  EXPECT_EQ(s.todos(w, precisam).at("rodando+pergunta"), StatusNaLista::rodando);
}

TEST(StatusNaLista, AFolderShowsItsHighestStatusAndCountsItsRunningConversations) {
  using S = StatusNaLista;
  using W = TrabalhoNaLista;
  const std::map<std::string, std::string> pasta = {{"a1", "A"}, {"a2", "A"}, {"b1", "B"}, {"b2", "B"},
                                                    {"b3", "B"}, {"c1", "C"}, {"c2", "C"}, {"solta", ""}};
  const auto pastaDe = [&](const std::string& id) { return pasta.at(id); };
  const auto r = zerezi::resumoPorPasta(
      {{"a1", S::concluido}, {"a2", S::rodando}, {"b1", S::falhou}, {"b2", S::atencao}, {"c1", S::concluido},
       {"solta", S::falhou}},
      {{"a2", W::rodando}, {"b2", W::rodando}, {"b3", W::rodando}, {"c2", W::parado}, {"solta", W::rodando}},
      pastaDe);
  // Running outranks finished; a failure outranks the rest and its folder
  // still tells how many run; a conversation without a folder counts nowhere.
  EXPECT_EQ(r, (std::map<std::string, zerezi::ResumoDaPasta>{
                   {"A", {1, S::rodando}}, {"B", {2, S::falhou}}, {"C", {0, S::concluido}}}));
}
