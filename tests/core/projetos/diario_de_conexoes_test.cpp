#include "core/projetos/diario_de_conexoes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <stdexcept>

#include "data/banco/espera_compartilhada.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

json entrada(const std::string& destino, std::int64_t em, const char* evento = "conectou") {
  return {{"destino", destino}, {"evento", evento}, {"em", em}};
}

// The journal over an in-memory store whose writes the test releases one by one.
class DiarioTest : public ::testing::Test {
protected:
  struct Gravacao {
    std::string conta;
    std::string texto;
    std::shared_ptr<banco::Sinal> liberar = std::make_shared<banco::Sinal>();
    bool terminou = false;
  };

  void SetUp() override {
    d().configurar([this] { return conta; },
                   [this](const std::string& c) -> std::optional<std::string> {
                     if (lerFalha) throw std::runtime_error("leitura");
                     auto it = guardado.find(c);
                     if (it == guardado.end()) return std::nullopt;
                     return it->second;
                   },
                   [this](std::string c, std::string t) { return gravar(std::move(c), std::move(t)); });
    ouvinte = d().mudancas().adicionarOuvinte([this] { ++sinais; });
  }
  void TearDown() override {
    for (auto& g : gravacoes) g->liberar->disparar();
    teste::esperarAte([this] {
      for (auto& g : gravacoes)
        if (!g->terminou) return false;
      return true;
    });
    d().mudancas().removerOuvinte(ouvinte);
    d().configurar(nullptr, nullptr, nullptr);
  }

  base::Tarefa<void> gravar(std::string c, std::string t) {
    auto g = std::make_shared<Gravacao>();
    g->conta = c;
    g->texto = t;
    gravacoes.push_back(g);
    if (!liberarSozinho) co_await g->liberar->esperar();
    g->terminou = true;
    if (falharGravacao) throw std::runtime_error("disco cheio");
    guardado[c] = t;
  }

  static DiarioDeConexoes& d() { return DiarioDeConexoes::instance(); }
  RegistroDeConexao registro(std::string destino, std::int64_t em) {
    return {std::move(destino), EventoDeConexao::conectou, em, {}, {}, {}};
  }

  std::string conta = "conta-1";
  std::map<std::string, std::string> guardado;
  std::vector<std::shared_ptr<Gravacao>> gravacoes;
  bool liberarSozinho = true;
  bool falharGravacao = false;
  bool lerFalha = false;
  int sinais = 0;
  base::Ouvivel::Id ouvinte{};
};

TEST_F(DiarioTest, LoadingExaminesAThousandElementsAndKeepsTwoHundredPerDestination) {
  auto lista = json::array();
  for (int i = 0; i < 300; ++i) lista.push_back(entrada("ssh:a@h:22", 10000 - i));
  for (int i = 0; i < 1200; ++i) lista.push_back(entrada("ssh:b" + std::to_string(i % 5) + "@h:22", 5000 - i));
  // Past the first thousand elements: never looked at, however new.
  lista[1200] = entrada("ssh:a@h:22", 99999);
  guardado["conta-1"] = lista.dump();

  const auto a = d().registros("ssh:a@h:22", 500);
  ASSERT_EQ(a.size(), 200u);
  EXPECT_EQ(a.front().em, 10000);
  EXPECT_EQ(a.back().em, 10000 - 199);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(d().registros("ssh:b" + std::to_string(k) + "@h:22", 200).size(), 140u) << k;
  EXPECT_TRUE(d().registros("ssh:a@h:22", -1).empty());
  EXPECT_EQ(d().registros("ssh:a@h:22").size(), 50u);
  EXPECT_FALSE(d().falhouAoGuardar());
}

TEST_F(DiarioTest, LoadingSkipsBadElementsAndReadsOptionalFieldsLeniently) {
  const std::string d500 = "ssh:" + std::string(496, 'x');
  ASSERT_EQ(d500.size(), 500u);
  guardado["conta-1"] = json::array({
                                        entrada("ssh:a@h:22", 9, "explodiu"),
                                        entrada(d500 + "y", 8),
                                        {{"destino", "ssh:a@h:22"}, {"evento", "caiu"}, {"em", 7.5}},
                                        {{"destino", 3}, {"evento", "caiu"}, {"em", 7}},
                                        "texto",
                                        {{"destino", "ssh:a@h:22"},
                                         {"evento", "erro"},
                                         {"em", 6},
                                         {"falha", "meteoro"},
                                         {"duracao", "longa"},
                                         {"codigo", 3}},
                                        {{"destino", "ssh:a@h:22"},
                                         {"evento", "comando"},
                                         {"em", 5},
                                         {"falha", "rede"},
                                         {"duracao", 120}},
                                        entrada(d500, 4),
                                    })
                            .dump();
  const auto a = d().registros("ssh:a@h:22");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].evento, EventoDeConexao::erro);
  EXPECT_FALSE(a[0].falha);
  EXPECT_FALSE(a[0].duracao);
  EXPECT_EQ(a[0].codigo, 3);
  EXPECT_EQ(a[1].falha, FalhaDeConexao::rede);
  EXPECT_EQ(a[1].duracao, 120);
  EXPECT_FALSE(a[1].codigo);
  EXPECT_EQ(d().registros(d500).size(), 1u);
  EXPECT_TRUE(d().registros(d500 + "y").empty());
}

TEST_F(DiarioTest, AcceptsOnlyTheCurrentAccountAndDestinationsUpToFiveHundred) {
  const std::string d500 = "ssh:" + std::string(496, 'x');
  d().anotar(registro(d500 + "y", 1), "conta-1");
  d().anotar(registro("ssh:a@h:22", 2), "conta-2");
  EXPECT_EQ(sinais, 0);
  EXPECT_TRUE(gravacoes.empty());
  d().anotar(registro(d500, 3), "conta-1");
  EXPECT_EQ(sinais, 1);
  ASSERT_EQ(gravacoes.size(), 1u);
  EXPECT_EQ(json::parse(guardado["conta-1"]).dump(), json::array({entrada(d500, 3)}).dump());
  EXPECT_TRUE(d().registros("ssh:a@h:22").empty());
}

TEST_F(DiarioTest, WritesRunOneAtATimeInCallOrderEachAWholeSnapshot) {
  liberarSozinho = false;
  d().anotar(registro("ssh:a@h:22", 1), "conta-1");
  d().anotar({"ssh:a@h:22", EventoDeConexao::erro, 2, FalhaDeConexao::identidade, {}, {}}, "conta-1");
  EXPECT_EQ(sinais, 2);
  ASSERT_EQ(gravacoes.size(), 1u); // the second waits for the first
  gravacoes[0]->liberar->disparar();
  ASSERT_TRUE(teste::esperarAte([this] { return gravacoes.size() == 2; }));
  EXPECT_TRUE(gravacoes[0]->terminou);
  EXPECT_EQ(json::parse(gravacoes[0]->texto).size(), 1u);
  EXPECT_EQ(gravacoes[1]->texto,
            R"([{"destino":"ssh:a@h:22","evento":"erro","em":2,"falha":"identidade"},)"
            R"({"destino":"ssh:a@h:22","evento":"conectou","em":1}])");
  gravacoes[1]->liberar->disparar();
  ASSERT_TRUE(teste::esperarAte([this] { return gravacoes[1]->terminou; }));
  EXPECT_EQ(guardado["conta-1"], gravacoes[1]->texto);
}

TEST_F(DiarioTest, AFailedWriteRaisesTheFlagKeepsTheEntryAndTheNextAccountStartsClean) {
  falharGravacao = true;
  d().anotar(registro("ssh:a@h:22", 1), "conta-1");
  ASSERT_TRUE(teste::esperarAte([this] { return d().falhouAoGuardar(); }));
  EXPECT_EQ(d().registros("ssh:a@h:22").size(), 1u);

  conta = "conta-2";
  EXPECT_TRUE(d().registros("ssh:a@h:22").empty());
  EXPECT_FALSE(d().falhouAoGuardar());
}

TEST_F(DiarioTest, UnreadableTextKeepsWhatCameBeforeAndTheNextEntryOverwritesIt) {
  guardado["conta-1"] = "[" + entrada("ssh:a@h:22", 5).dump() + "," + entrada("ssh:a@h:22", 9).dump() + "," +
                        entrada("ssh:a@h:22", static_cast<std::int64_t>(9e15)).dump() + "]";
  auto a = d().registros("ssh:a@h:22");
  EXPECT_TRUE(d().falhouAoGuardar());
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].em, 5); // as stored: untrimmed until the next entry
  d().anotar(registro("ssh:a@h:22", 7), "conta-1");
  EXPECT_EQ(json::parse(guardado["conta-1"]).dump(),
            json::array({entrada("ssh:a@h:22", 9), entrada("ssh:a@h:22", 7), entrada("ssh:a@h:22", 5)}).dump());

  conta = "conta-3";
  guardado["conta-3"] = "não é json";
  EXPECT_TRUE(d().registros("ssh:a@h:22").empty());
  EXPECT_TRUE(d().falhouAoGuardar());
  conta = "conta-4";
  lerFalha = true;
  EXPECT_TRUE(d().registros("ssh:a@h:22").empty());
  EXPECT_TRUE(d().falhouAoGuardar());
  // A list it is not: nothing to load, and no failure.
  lerFalha = false;
  conta = "conta-5";
  guardado["conta-5"] = R"({"destino":"ssh:a@h:22"})";
  EXPECT_TRUE(d().registros("ssh:a@h:22").empty());
  EXPECT_FALSE(d().falhouAoGuardar());
}

} // namespace
} // namespace zerezi
