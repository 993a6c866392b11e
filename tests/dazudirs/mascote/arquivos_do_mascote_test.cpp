// The file protocol between the main process and the desktop mascot, on
// real files in a temporary folder.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/registros.hpp"

namespace {

using zerezi::ArquivosDoMascote;
using Json = nlohmann::ordered_json;
namespace md = zerezi::mascote_desktop;

struct Pasta : ::testing::Test {
  std::filesystem::path raiz;
  void SetUp() override {
    gchar* p = g_dir_make_tmp("mascote-arquivos-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
  }
  void TearDown() override { std::filesystem::remove_all(raiz); }
  std::string caminho() const { return (raiz / "dazudir-mascote.json").string(); }
  static void escrever(const std::string& arquivo, const std::string& texto) { std::ofstream(arquivo) << texto; }
  static std::string lerTexto(const std::string& arquivo) {
    std::ifstream f(arquivo);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

// What each handler saw.
struct Atendidos {
  std::vector<std::string> vistos;
  base::Tarefa<void> atender(ArquivosDoMascote& a) {
    auto abrir = [this]() -> base::Tarefa<void> {
      vistos.push_back("abrir");
      co_return;
    };
    auto alerta = [this](std::string id) -> base::Tarefa<void> {
      vistos.push_back("alerta " + id);
      co_return;
    };
    auto esconder = [this]() -> base::Tarefa<void> {
      vistos.push_back("esconder");
      co_return;
    };
    auto fechar = [this]() -> base::Tarefa<void> {
      vistos.push_back("fechar");
      co_return;
    };
    auto t = a.atender(abrir, alerta, esconder, fechar);
    co_await std::move(t);
  }
};

const std::string kHex(64, 'a');

TEST_F(Pasta, EachRequestIsHandledOnceAndOnlyWhenNewerThanTheLast) {
  struct Caso {
    std::string arquivo; // the request file's text, or "" for none
    std::vector<std::string> vistos;
  };
  // One file set across the rows: "quando" must keep rising to be handled.
  const std::vector<Caso> casos{
      {"", {}},
      {R"({"pedido":"abrir","quando":100})", {"abrir"}},
      {R"({"pedido":"abrir","quando":100})", {}}, // the same stamp again
      {R"({"pedido":"fechar","quando":90})", {}}, // older
      {R"({"pedido":"esconder","quando":101})", {"esconder"}},
      {R"({"pedido":"fechar","quando":"102"})", {}}, // a text stamp reads as 0
      {R"({"pedido":"voar","quando":103})", {}},     // unknown, yet consumed
      {R"({"pedido":"fechar","quando":103})", {}},
      {R"({"pedido":"alerta:)" + kHex + R"(","quando":104})", {"alerta " + kHex}},
      {R"({"pedido":"alerta:)" + kHex.substr(1) + R"(","quando":105})", {}},
      {R"({"pedido":"alerta:)" + std::string(64, 'A') + R"(","quando":106})", {}},
      {R"({"pedido":"alerta:)" + kHex + R"(0","quando":107})", {}},
      {R"({"pedido":"","quando":108})", {}},
      {"{not json", {}},
      {R"({"pedido":"fechar","quando":109.9})", {"fechar"}},
  };
  ArquivosDoMascote a(caminho());
  for (std::size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + ": " + casos[i].arquivo);
    if (!casos[i].arquivo.empty()) escrever(a.pedido(), casos[i].arquivo);
    Atendidos at;
    base::rodar(at.atender(a));
    EXPECT_EQ(at.vistos, casos[i].vistos);
  }
}

TEST_F(Pasta, TheEmptyRequestOfAStartHidesEveryEarlierOne) {
  ArquivosDoMascote a(caminho());
  // Left by an earlier run, stamped just before this one started.
  escrever(a.pedido(), R"({"pedido":"fechar","quando":)" + std::to_string(md::agoraEmMs() - 5) + "}");
  base::rodar(a.pedir(""));
  Atendidos at;
  base::rodar(at.atender(a));
  EXPECT_TRUE(at.vistos.empty());
  Json pedido = Json::parse(lerTexto(a.pedido()));
  EXPECT_EQ(pedido["pedido"], "");
  EXPECT_TRUE(pedido["quando"].is_number_integer());
  EXPECT_GT(a.ultimoQuando, 0);
}

TEST_F(Pasta, TheParentIsAliveOnlyWithAFreshWholeNumberPulse) {
  const std::int64_t agora = md::agoraEmMs();
  struct Caso {
    const char* nome;
    std::optional<std::string> pulso;
    bool viva;
  };
  const std::vector<Caso> casos{
      {"missing", std::nullopt, false},
      {"now", std::to_string(agora), true},
      {"3 s old", std::to_string(agora - 3000), true},
      {"5 s old", std::to_string(agora - 5000), false},
      {"in the future", std::to_string(agora + 60000), false},
      {"not a number", std::string("abc"), false},
      {"with a line end", std::to_string(agora) + "\n", false},
      {"negative", std::string("-1"), false},
      {"empty", std::string(), false},
  };
  ArquivosDoMascote a(caminho());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::filesystem::remove(a.pulso());
    if (c.pulso) escrever(a.pulso(), *c.pulso);
    EXPECT_EQ(a.maeViva(), c.viva);
  }
  // The edges: 0 and 4000 ms are still alive, 4001 is not.
  EXPECT_TRUE(md::pulsoVivo(1000, 1000));
  EXPECT_TRUE(md::pulsoVivo(1000, 5000));
  EXPECT_FALSE(md::pulsoVivo(1000, 5001));
  EXPECT_FALSE(md::pulsoVivo(1001, 1000));
}

TEST_F(Pasta, TheBeatIsADecimalNumberWithoutALineEnd) {
  ArquivosDoMascote a(caminho());
  base::rodar(a.bater());
  const std::string texto = lerTexto(a.pulso());
  ASSERT_FALSE(texto.empty());
  EXPECT_EQ(texto.find_first_not_of("0123456789"), std::string::npos) << texto;
  EXPECT_TRUE(a.maeViva());
}

TEST_F(Pasta, TheDataCarriesTheSavedPositionAndIsRewrittenOnlyWhenItMoves) {
  ArquivosDoMascote a(caminho());
  const Json dados{{"dazudirId", "d1"}, {"nome", "Bit"}};
  base::rodar(a.gravar(dados));
  EXPECT_EQ(a.ler(), dados) << "no position file, no \"posicao\"";
  EXPECT_EQ(a.ultimaPosicao, "null");

  escrever(a.posicao(), R"({"x":10.5,"y":20})");
  base::rodar(a.sincronizarPosicao(dados));
  EXPECT_EQ(a.ler()["posicao"], Json::parse(R"({"x":10.5,"y":20})"));

  // Unchanged position: the data file is left alone.
  escrever(a.caminho(), R"({"tocado":false})");
  base::rodar(a.sincronizarPosicao(dados));
  EXPECT_EQ(a.ler(), Json::parse(R"({"tocado":false})"));

  escrever(a.posicao(), R"({"x":11,"y":20})");
  base::rodar(a.sincronizarPosicao(dados));
  EXPECT_EQ(a.ler()["posicao"]["x"], 11);
}

TEST_F(Pasta, OnlyAJsonObjectReads) {
  ArquivosDoMascote a(caminho());
  for (const char* texto : {"[1,2]", "3", "\"x\"", "null", "{", ""}) {
    SCOPED_TRACE(texto);
    escrever(a.caminho(), texto);
    EXPECT_TRUE(a.ler().is_null());
  }
  std::filesystem::remove(a.caminho());
  EXPECT_TRUE(a.ler().is_null());
}

TEST_F(Pasta, TheLogGetsOneTimedLinePerStep) {
  ArquivosDoMascote a(caminho());
  a.registrar("inicio");
  a.registrar("transparencia");
  std::ifstream f(a.log());
  std::vector<std::string> linhas;
  for (std::string l; std::getline(f, l);) linhas.push_back(l);
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_TRUE(linhas[0].ends_with(" inicio")) << linhas[0];
  EXPECT_TRUE(g_ascii_isdigit(linhas[0][0])) << linhas[0];
  EXPECT_TRUE(linhas[1].ends_with(" transparencia"));
}

TEST(PosicaoDoMascote, OpensAtTheSavedPlaceKeptInsideTheVisibleArea) {
  const md::Area tela{100, 50, 1820, 1000}; // right 1920, bottom 1050
  struct Caso {
    const char* nome;
    Json posicao;
    double x, y;
  };
  const std::vector<Caso> casos{
      {"none: near the bottom right corner", nullptr, 1920 - 180, 1050 - 292},
      {"inside", Json{{"x", 400.5}, {"y", 300}}, 400.5, 300},
      {"past the right and bottom edges", Json{{"x", 5000}, {"y", 5000}}, 1920 - 168, 1050 - 280},
      {"before the left and top edges", Json{{"x", -300}, {"y", 0}}, 100, 50},
      {"texts do not count", Json{{"x", "10"}, {"y", true}}, 1920 - 180, 1050 - 292},
      {"only x", Json{{"x", 200}}, 200, 1050 - 292},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto [x, y] = md::posicaoInicial(c.posicao, tela);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
  }
  // A screen smaller than the window pins it at the top left.
  auto [x, y] = md::posicaoInicial(Json{{"x", 50}, {"y", 50}}, md::Area{0, 0, 100, 100});
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
}

TEST(FilaDePassos, StepsRunInOrderAndAFailureStopsOnlyItsOwn) {
  zerezi::FilaDePassos fila;
  std::vector<int> ordem;
  auto passo = [&ordem](int n, std::chrono::milliseconds espera, bool falha) {
    return [&ordem, n, espera, falha]() -> base::Tarefa<void> {
      co_await base::esperar(espera);
      ordem.push_back(n);
      if (falha) throw std::runtime_error("falhou");
    };
  };
  // Appended at once: the slow first step still runs first.
  auto a = fila.acrescentar(passo(1, std::chrono::milliseconds(60), true));
  auto b = fila.acrescentar(passo(2, std::chrono::milliseconds(0), false));
  auto c = fila.acrescentar(passo(3, std::chrono::milliseconds(10), false));
  EXPECT_NO_THROW(base::rodar(std::move(c)));
  EXPECT_EQ(ordem, (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(base::rodar(std::move(a)), std::runtime_error);
  EXPECT_NO_THROW(base::rodar(std::move(b)));
}

TEST(MascoteDesktop, DoesNotStartBeforeItHasData) {
  auto& m = zerezi::MascoteDesktop::instance();
  ASSERT_EQ(m.dados(), nullptr);
  m.executavel = "/bin/true";
  EXPECT_FALSE(base::rodar(m.ligar(true)));
  EXPECT_FALSE(m.rodando());
  EXPECT_TRUE(base::rodar(m.ligar(false))) << "stopping nothing succeeds";
  m.executavel.clear();
}

} // namespace
