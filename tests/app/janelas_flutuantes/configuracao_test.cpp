#include <gtest/gtest.h>
#include <glib.h>
#include <utime.h>

#include <chrono>
#include <filesystem>

#include "app/desktop/janelas_flutuantes.hpp"
#include "tests/comum/arquivos.hpp"

using namespace std::chrono_literals;
namespace jf = zerezi::janelas_flutuantes;

namespace {

struct Caso {
  const char* nome;
  std::vector<std::string> args;
  std::optional<std::string> tokenDoAmbiente;
  // Expected id, heartbeat, port and token; no id means no configuration.
  std::optional<std::string> id;
  std::string pulso;
  int porta = 0;
  std::string token;
};

const std::string kT = std::string(64, 'a');

} // namespace

TEST(ConfigJanelaFlutuante, ReadsTheFourOptions) {
  const Caso casos[] = {
      {"complete", {"--zerezi-floating-chat=c1", "--zerezi-parent-heartbeat=/tmp/p", "--zerezi-db-port=4100",
                    "--zerezi-db-token=" + kT}, std::nullopt, "c1", "/tmp/p", 4100, kT},
      {"no heartbeat is still a window", {"--zerezi-floating-chat=c1", "--zerezi-db-port=1", "--zerezi-db-token=x"},
       std::nullopt, "c1", "", 1, "x"},
      {"missing token", {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100"}, std::nullopt, std::nullopt},
      {"blank token", {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100", "--zerezi-db-token=  "}, std::nullopt,
       std::nullopt},
      {"token from the environment", {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100"}, kT, "c1", "", 4100, kT},
      {"argument token wins over the environment",
       {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100", "--zerezi-db-token=arg"}, kT, "c1", "", 4100, "arg"},
      {"missing id", {"--zerezi-db-port=4100", "--zerezi-db-token=x"}, std::nullopt, std::nullopt},
      {"blank id", {"--zerezi-floating-chat=%20 ", "--zerezi-db-port=4100", "--zerezi-db-token=x"}, std::nullopt,
       std::nullopt},
      {"later argument wins",
       {"--zerezi-floating-chat=c1", "--zerezi-db-port=9", "--zerezi-db-token=x", "--zerezi-floating-chat=c2",
        "--zerezi-db-port=10", "--zerezi-db-token=y"},
       std::nullopt, "c2", "", 10, "y"},
      {"later bad port wins over a good one",
       {"--zerezi-floating-chat=c1", "--zerezi-db-port=9", "--zerezi-db-port=x", "--zerezi-db-token=x"},
       std::nullopt, std::nullopt},
      {"URI decoding and trimming",
       {"--zerezi-floating-chat=%20conversa%2F1%20", "--zerezi-parent-heartbeat=%2Ftmp%2Fcom%20espa%C3%A7o",
        "--zerezi-db-port=4100", "--zerezi-db-token= x "},
       std::nullopt, "conversa/1", "/tmp/com espaço", 4100, "x"},
      {"port 0", {"--zerezi-floating-chat=c1", "--zerezi-db-port=0", "--zerezi-db-token=x"}, std::nullopt,
       std::nullopt},
      {"negative port", {"--zerezi-floating-chat=c1", "--zerezi-db-port=-5", "--zerezi-db-token=x"}, std::nullopt,
       std::nullopt},
      {"port not a number", {"--zerezi-floating-chat=c1", "--zerezi-db-port=80a", "--zerezi-db-token=x"},
       std::nullopt, std::nullopt},
      {"port missing", {"--zerezi-floating-chat=c1", "--zerezi-db-token=x"}, std::nullopt, std::nullopt},
      {"port overflowing", {"--zerezi-floating-chat=c1", "--zerezi-db-port=99999999999", "--zerezi-db-token=x"},
       std::nullopt, std::nullopt},
      {"other arguments ignored",
       {"--segundo-plano", "--zerezi-floating-chat=c1", "x", "--zerezi-db-port=7", "--zerezi-db-token=t"},
       std::nullopt, "c1", "", 7, "t"},
  };
  for (const auto& c : casos) {
    auto r = jf::configJanelaFlutuante(c.args, c.tokenDoAmbiente);
    if (!c.id) {
      EXPECT_FALSE(r) << c.nome;
      continue;
    }
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(r->conversaId, *c.id) << c.nome;
    EXPECT_EQ(r->heartbeat, c.pulso) << c.nome;
    EXPECT_EQ(r->banco.porta, c.porta) << c.nome;
    EXPECT_EQ(r->banco.token, c.token) << c.nome;
  }
}

namespace {

struct Vigia : ::testing::Test {
  std::string pasta;
  std::string arquivo;
  void SetUp() override {
    char* p = g_dir_make_tmp("pulso-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    arquivo = pasta + "/pulso";
  }
  void TearDown() override { std::filesystem::remove_all(pasta); }
  zerezi::ConfigJanelaFlutuante config(std::string pulso) {
    zerezi::ConfigJanelaFlutuante c;
    c.conversaId = "c1";
    c.heartbeat = std::move(pulso);
    c.banco = {4100, "x"};
    return c;
  }
  // Moves the file's modification time into the past.
  void envelhecer(std::chrono::seconds quanto) {
    struct utimbuf t {};
    t.actime = t.modtime = time(nullptr) - quanto.count();
    ASSERT_EQ(utime(arquivo.c_str(), &t), 0);
  }
};

// Keeps the file fresh while the watch runs.
base::Tarefa<void> pulsar(std::string arquivo, int vezes, std::chrono::milliseconds cada) {
  for (int i = 0; i < vezes; ++i) {
    teste::escreverArquivo(arquivo, "1");
    co_await base::esperar(cada);
  }
}

} // namespace

TEST_F(Vigia, WithoutAHeartbeatFileDoesNothing) {
  int chamadas = 0;
  base::rodar(jf::vigiarJanelaPrincipal(config(""), [&] { ++chamadas; }, 1ms, 1ms));
  EXPECT_EQ(chamadas, 0);
}

TEST_F(Vigia, AMissingFileCallsOnceAfterOneInterval) {
  int chamadas = 0;
  const auto inicio = std::chrono::steady_clock::now();
  base::rodar(jf::vigiarJanelaPrincipal(config(arquivo), [&] { ++chamadas; }, 30ms, 9s));
  EXPECT_EQ(chamadas, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 30ms);
}

TEST_F(Vigia, AStaleFileCallsOnce) {
  teste::escreverArquivo(arquivo, "1");
  envelhecer(20s);
  int chamadas = 0;
  base::rodar(jf::vigiarJanelaPrincipal(config(arquivo), [&] { ++chamadas; }, 10ms, 9s));
  EXPECT_EQ(chamadas, 1);
}

TEST_F(Vigia, AFreshFileKeepsTheWindowUntilItStopsBeating) {
  teste::escreverArquivo(arquivo, "1");
  int chamadas = 0;
  bool pulsando = true;
  base::EscopoDeTarefas escopo;
  auto vigia = [&]() -> base::Tarefa<void> {
    auto v = jf::vigiarJanelaPrincipal(config(arquivo), [&] {
      ++chamadas;
      EXPECT_FALSE(pulsando) << "called while the main process still beats";
    }, 20ms, 300ms);
    co_await std::move(v);
  };
  escopo.disparar(vigia(), "vigia");
  base::rodar(pulsar(arquivo, 20, 20ms));
  EXPECT_EQ(chamadas, 0);
  pulsando = false;
  const auto inicio = std::chrono::steady_clock::now();
  while (escopo.emAndamento() && std::chrono::steady_clock::now() - inicio < 5s) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(chamadas, 1);
}
