#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/permissoes/perguntas_a_pessoa.hpp"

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
  servico.mostrarPergunta = [&](PerguntaParaPessoa p) {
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
  servico.mostrarPergunta = [&](PerguntaParaPessoa) { return responderDepois(5s, "tarde demais", descartado); };
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(base::rodar(servico.perguntar({"Continuar?", {}, ""})), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s);
  EXPECT_TRUE(*descartado);
}

TEST_F(Perguntas, AFailingHandlersErrorPassesOnToTheCaller) {
  servico.mostrarPergunta = [](PerguntaParaPessoa) -> base::Tarefa<std::optional<std::string>> {
    throw std::runtime_error("sem tela");
    co_return std::nullopt;
  };
  EXPECT_THROW(base::rodar(servico.perguntar({"Continuar?", {}, ""})), std::runtime_error);
}

TEST_F(Perguntas, TheAnswerIsTrimmedAndABlankOneIsNoAnswer) {
  const std::pair<std::optional<std::string>, std::optional<std::string>> casos[] = {
      {"  Sim \n", "Sim"}, {" \t ", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& [dada, esperada] : casos) {
    servico.mostrarPergunta = [dada](PerguntaParaPessoa) -> base::Tarefa<std::optional<std::string>> { co_return dada; };
    EXPECT_EQ(base::rodar(servico.perguntar({"?", {}, ""})), esperada) << dada.value_or("(nada)");
  }
}

TEST_F(Perguntas, AQuestionWaitsItsOwnLimitAndAHundredthMore) {
  // A question whose dialog never closes itself still ends: at its limit plus a hundredth.
  auto descartado = std::make_shared<bool>(false);
  servico.mostrarPergunta = [&](PerguntaParaPessoa) { return responderDepois(5s, "tarde demais", descartado); };
  PerguntaParaPessoa p{"Continuar?", {}, ""};
  p.tempoLimite = 40ms;
  EXPECT_EQ(base::rodar(servico.perguntar(p)), std::nullopt);
  EXPECT_TRUE(*descartado);
  EXPECT_EQ(PerguntaParaPessoa{}.tempoLimite, 600s);
}

TEST_F(Perguntas, TheDefaultWaitIsSixHundredAndSixSeconds) {
  EXPECT_EQ(servico.prazo, 606s);
}


TEST(OpcoesDaPergunta, AreCleanedDeduplicatedAndCounted) {
  using nlohmann::ordered_json;
  const std::string longa(200, 'x');
  struct Caso {
    ordered_json valor;
    std::vector<std::string> esperadas;
    std::string erro;
  };
  const std::string contagem = "opcoes precisa ter de 2 a 6 textos distintos (chegaram ";
  const std::string curta = "Cada opção deve ser curta (até 200 caracteres). Explique o contexto na pergunta, não no botão.";
  const Caso casos[] = {
      {ordered_json{"Sim", "sim ", "SIM"}, {}, contagem + "1)."},
      {ordered_json{" Usar\n\tPostgres  agora ", "SQLite"}, {"Usar Postgres agora", "SQLite"}, ""},
      {ordered_json{"a", "b", "c", "d", "e", "f", "g"}, {}, contagem + "7)."},
      {ordered_json{" ", "A", nullptr, "b"}, {"A", "b"}, ""},
      {ordered_json{"Não", "não", "Sim"}, {"Não", "Sim"}, ""},
      {ordered_json{3, true, "x"}, {"3", "true", "x"}, ""},
      {ordered_json{longa, "b"}, {longa, "b"}, ""},
      // The long one fails at once, before the repeated ones after it count.
      {ordered_json{longa + "y", "a", "a"}, {}, curta},
      // 200 UTF-16 units of two-byte letters pass.
      {ordered_json{[] { std::string s; for (int i = 0; i < 200; ++i) s += "é"; return s; }(), "b"}, {}, ""},
      {ordered_json("a, b"), {}, "opcoes precisa ser uma lista de 2 a 6 textos curtos."},
      {ordered_json(), {}, "opcoes precisa ser uma lista de 2 a 6 textos curtos."},
  };
  for (const auto& c : casos) {
    try {
      const auto r = PerguntasAPessoa::opcoesValidas(c.valor);
      EXPECT_EQ(c.erro, "") << c.valor.dump();
      if (!c.esperadas.empty()) {
        EXPECT_EQ(r, c.esperadas) << c.valor.dump();
      }
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.erro) << c.valor.dump();
    }
  }
}
