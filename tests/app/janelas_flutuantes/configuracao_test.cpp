#include <gtest/gtest.h>
#include <glib.h>
#include <utime.h>

#include <chrono>
#include <filesystem>

#include "app/desktop/janelas_flutuantes.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

using namespace std::chrono_literals;
namespace jf = zerezi::janelas_flutuantes;

namespace {

struct Caso {
  const char* nome;
  std::vector<std::string> args;
  std::optional<std::string> canal; // what the parent put in the pipe
  // Expected id, heartbeat, port and token; no id means no configuration.
  std::optional<std::string> id;
  std::string pulso;
  int porta = 0;
  std::string token;
};

const std::string kT = std::string(64, 'a');
const std::string kCanal = kT + "\n/run/user/1/p";

} // namespace

TEST(ConfigJanelaFlutuante, ReadsTheCommandLineAndThePipe) {
  const Caso casos[] = {
      {"complete", {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100"}, kCanal, "c1", "/run/user/1/p", 4100, kT},
      {"no heartbeat is still a window", {"--zerezi-floating-chat=c1", "--zerezi-db-port=1"}, "x", "c1", "", 1, "x"},
      {"no pipe", {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100"}, std::nullopt, std::nullopt},
      {"blank token", {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100"}, "  \n/p", std::nullopt},
      // Anyone can read a command line, and anyone could have written one.
      {"token on the command line", {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100", "--zerezi-db-token=" + kT},
       kCanal, std::nullopt},
      {"heartbeat on the command line",
       {"--zerezi-floating-chat=c1", "--zerezi-db-port=4100", "--zerezi-parent-heartbeat=/tmp/p"}, kCanal,
       std::nullopt},
      {"missing id", {"--zerezi-db-port=4100"}, kCanal, std::nullopt},
      {"blank id", {"--zerezi-floating-chat=%20 ", "--zerezi-db-port=4100"}, kCanal, std::nullopt},
      {"later argument wins",
       {"--zerezi-floating-chat=c1", "--zerezi-db-port=9", "--zerezi-floating-chat=c2", "--zerezi-db-port=10"}, "y",
       "c2", "", 10, "y"},
      {"later bad port wins over a good one", {"--zerezi-floating-chat=c1", "--zerezi-db-port=9", "--zerezi-db-port=x"},
       "x", std::nullopt},
      {"URI decoding and trimming", {"--zerezi-floating-chat=%20conversa%2F1%20", "--zerezi-db-port=4100"},
       " x \n /tmp/com espaço ", "conversa/1", "/tmp/com espaço", 4100, "x"},
      {"port 0", {"--zerezi-floating-chat=c1", "--zerezi-db-port=0"}, "x", std::nullopt},
      {"negative port", {"--zerezi-floating-chat=c1", "--zerezi-db-port=-5"}, "x", std::nullopt},
      {"port not a number", {"--zerezi-floating-chat=c1", "--zerezi-db-port=80a"}, "x", std::nullopt},
      {"port missing", {"--zerezi-floating-chat=c1"}, "x", std::nullopt},
      {"port overflowing", {"--zerezi-floating-chat=c1", "--zerezi-db-port=99999999999"}, "x", std::nullopt},
      {"other arguments ignored", {"--segundo-plano", "--zerezi-floating-chat=c1", "x", "--zerezi-db-port=7"}, "t",
       "c1", "", 7, "t"},
  };
  for (const auto& c : casos) {
    auto r = jf::configJanelaFlutuante(c.args, c.canal);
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

// What the parent writes, the child reads back unchanged.
TEST(ConfigJanelaFlutuante, TheParentsStartRoundTrips) {
  for (const std::string id : {"c1", "com espaço", "100%", "日本語/é", "a+b&c=d", "-_.!~*'()"}) {
    for (const std::string pulso : {"/run/user/1000/zerezi-main-1.alive", "/tmp/pasta com espaço/100%/é.alive"}) {
      const auto p = jf::preparoDaJanelaFlutuante(id, {4100, kT}, pulso);
      EXPECT_EQ(p.segredo.find(kT), 0u);
      EXPECT_EQ(p.opcaoDoSegredo, jf::kOpcaoDoCanal);
      for (const auto& a : p.argumentos) {
        EXPECT_EQ(a.find(kT), std::string::npos) << "no token on the command line";
        EXPECT_EQ(a.find(' '), std::string::npos) << a;
      }
      auto r = jf::configJanelaFlutuante(p.argumentos, p.segredo);
      ASSERT_TRUE(r) << id;
      EXPECT_EQ(r->conversaId, id);
      EXPECT_EQ(r->heartbeat, pulso);
      EXPECT_EQ(r->banco.porta, 4100);
      EXPECT_EQ(r->banco.token, kT);
    }
  }
  // Only the characters a URI component keeps stay as they are.
  EXPECT_EQ(jf::preparoDaJanelaFlutuante("-_.!~*'() é", {1, kT}, "").argumentos[0],
            "--zerezi-floating-chat=-_.!~*'()%20%C3%A9");
}

TEST(JanelasFlutuantes, FloatingChatsAreUnavailableHere) {
  auto& j = zerezi::JanelasFlutuantes::instance();
  for (const std::string id : {"c1", "", "  "}) {
    EXPECT_EQ(base::rodar(j.abrir(id)), zerezi::ResultadoJanelaFlutuante::indisponivel) << id;
  }
  EXPECT_EQ(j.quantas(), 0u) << "nothing was started";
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
