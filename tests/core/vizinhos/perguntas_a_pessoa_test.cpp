#include <gtest/gtest.h>

#include <chrono>

#include "core/governanca/perguntas_a_pessoa.hpp"

using namespace std::chrono_literals;
using zerezi::PerguntaParaPessoa;
using zerezi::PerguntasAPessoa;

namespace {

struct Perguntas : ::testing::Test {
  PerguntasAPessoa servico;
};

// A handler that answers after `demora`, and says whether it was dropped.
base::Tarefa<std::optional<std::string>> responderDepois(std::chrono::milliseconds demora, std::string texto,
                                                         std::shared_ptr<bool> descartado) {
  struct Marca {
    std::shared_ptr<bool> d;
    bool terminou = false;
    ~Marca() { *d = !terminou; }
  } marca{descartado};
  co_await base::esperar(demora);
  marca.terminou = true;
  co_return texto;
}

} // namespace

TEST_F(Perguntas, WithoutAHandlerAnswersNothing) {
  EXPECT_EQ(base::rodar(servico.perguntar({"Qual pasta?", {}, "c1"})), std::nullopt);
}

TEST_F(Perguntas, AnswersWhatTheHandlerAnswers) {
  PerguntaParaPessoa vista;
  servico.tratador = [&](PerguntaParaPessoa p) {
    vista = p;
    return responderDepois(5ms, "a segunda", std::make_shared<bool>());
  };
  EXPECT_EQ(base::rodar(servico.perguntar({"Qual pasta?", {"a primeira", "a segunda"}, "c1"})), "a segunda");
  EXPECT_EQ(vista.pergunta, "Qual pasta?");
  EXPECT_EQ(vista.opcoes.size(), 2u);
}

TEST_F(Perguntas, TimeOutAnswersNothingAndDropsTheHandler) {
  servico.prazo = 30ms;
  auto descartado = std::make_shared<bool>(false);
  servico.tratador = [&](PerguntaParaPessoa) { return responderDepois(5s, "tarde demais", descartado); };
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(base::rodar(servico.perguntar({"Continuar?", {}, ""})), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s);
  EXPECT_TRUE(*descartado);
}

TEST_F(Perguntas, AFailingHandlerAnswersNothing) {
  servico.tratador = [](PerguntaParaPessoa) -> base::Tarefa<std::optional<std::string>> {
    throw std::runtime_error("sem tela");
    co_return std::nullopt;
  };
  EXPECT_EQ(base::rodar(servico.perguntar({"Continuar?", {}, ""})), std::nullopt);
}

TEST_F(Perguntas, TheDefaultWaitIsSixHundredAndSixSeconds) {
  EXPECT_EQ(servico.prazo, 606s);
}

