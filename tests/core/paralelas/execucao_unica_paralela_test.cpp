// The run-once journal on a real folder: a repeated delivery gets the stored
// answer, another content or an unfinished run is refused, and another
// process holding the entry keeps this one out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/paralelas/execucao_unica_paralela.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using J = nlohmann::ordered_json;

// Reversible and visible: enough to tell the answer went through the seal.
SeloDoRecibo seloDeTeste() {
  return {[](const J& r) { return SeloDoRecibo::Selado{"n", "selado:" + r.dump()}; },
          [](const std::string& nonce, const std::string& c) {
            if (nonce != "n" || !c.starts_with("selado:")) throw std::runtime_error("selo");
            return J::parse(c.substr(7));
          }};
}

EntradaDoDiario entrada(const std::string& digest = "d1") { return {"dono", "aparelho", "pair-1", "op-1", digest}; }

base::Tarefa<void> guardar(base::Tarefa<J> tarefa, std::optional<J>* resultado) {
  *resultado = co_await std::move(tarefa);
}

std::string codigoDe(const std::function<void()>& f) {
  try {
    f();
    return "ok";
  } catch (const ErroDeFormato& e) {
    return e.what();
  }
}

class DiarioParalelo : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("diario-paralelo-XXXXXX", nullptr);
    raiz = fs::canonical(p).string();
    g_free(p);
    pasta = raiz + "/executor-receipts";
  }
  void TearDown() override { fs::remove_all(raiz); }

  J executar(int& vezes, EntradaDoDiario e = entrada(), std::function<void()> conferir = [] {}) {
    return base::rodar(ExecucaoUnicaParalela(pasta).executar(
        [&vezes]() -> base::Tarefa<J> {
          ++vezes;
          co_return J{{"ok", true}, {"vez", vezes}};
        },
        std::move(e), std::move(conferir), seloDeTeste()));
  }
  std::string recibo(const EntradaDoDiario& e = entrada()) {
    return pasta + "/" + ExecucaoUnicaParalela::chave(e) + ".json";
  }

  std::string raiz, pasta;
};

TEST_F(DiarioParalelo, ARepeatedDeliveryGetsTheStoredAnswerAndAnotherContentIsRefused) {
  int vezes = 0;
  EXPECT_EQ(executar(vezes), (J{{"ok", true}, {"vez", 1}}));
  EXPECT_EQ(executar(vezes), (J{{"ok", true}, {"vez", 1}})) << "the stored answer, not a second run";
  EXPECT_EQ(vezes, 1);
  const J gravado = J::parse(teste::lerArquivo(recibo()));
  EXPECT_EQ(gravado["state"], "done");
  EXPECT_EQ(gravado["digest"], "d1");
  EXPECT_EQ(gravado["ciphertext"], "selado:{\"ok\":true,\"vez\":1}") << "the receipt keeps the answer sealed";
  EXPECT_TRUE(fs::exists(pasta + "/" + ExecucaoUnicaParalela::chave(entrada()) + ".lock"));

  EXPECT_EQ(codigoDe([&] { executar(vezes, entrada("outro")); }), "previous_execution_uncertain");
  EXPECT_EQ(vezes, 1);
  EntradaDoDiario outra = entrada();
  outra.operacaoId = "op-2";
  EXPECT_EQ(executar(vezes, outra), (J{{"ok", true}, {"vez", 2}})) << "another operation is another entry";
}

TEST_F(DiarioParalelo, AnEmptyNameOrAFailedCheckStopsBeforeTheOperation) {
  int vezes = 0;
  for (auto campo : {&EntradaDoDiario::dono, &EntradaDoDiario::aparelho, &EntradaDoDiario::pareamento,
                     &EntradaDoDiario::operacaoId, &EntradaDoDiario::digest}) {
    EntradaDoDiario e = entrada();
    e.*campo = "";
    EXPECT_EQ(codigoDe([&] { executar(vezes, e); }), "invalid_executor_task");
  }
  EXPECT_EQ(codigoDe([&] { executar(vezes, entrada(), [] { throw ErroDeFormato("account_changed"); }); }),
            "account_changed");
  EXPECT_EQ(vezes, 0);
  EXPECT_FALSE(fs::exists(recibo()));

  // A check that fails once the operation ran leaves the entry started.
  int chamadas = 0;
  EXPECT_EQ(codigoDe([&] {
              executar(vezes, entrada(), [&] {
                if (vezes > 0 && ++chamadas == 1) throw ErroDeFormato("account_changed");
              });
            }),
            "account_changed");
  EXPECT_EQ(J::parse(teste::lerArquivo(recibo()))["state"], "started");
  EXPECT_EQ(codigoDe([&] { executar(vezes); }), "previous_execution_uncertain");
  EXPECT_EQ(vezes, 1);
}

TEST_F(DiarioParalelo, TwoDeliveriesInThisProcessRunOneAfterTheOther) {
  int vezes = 0;
  bool dentro = false, sobrepos = false;
  auto lenta = [&]() -> base::Tarefa<J> {
    if (dentro) sobrepos = true;
    dentro = true;
    co_await base::esperar(std::chrono::milliseconds(50));
    dentro = false;
    co_return J{{"vez", ++vezes}};
  };
  std::optional<J> ra, rb;
  base::disparar(guardar(ExecucaoUnicaParalela(pasta).executar(lenta, entrada(), [] {}, seloDeTeste()), &ra), "a");
  base::disparar(guardar(ExecucaoUnicaParalela(pasta).executar(lenta, entrada(), [] {}, seloDeTeste()), &rb), "b");
  ASSERT_TRUE(teste::esperarAte([&] { return ra && rb; }));
  EXPECT_FALSE(sobrepos);
  EXPECT_EQ(vezes, 1);
  EXPECT_EQ(*ra, *rb) << "the second waited and got the first's answer";
}

TEST_F(DiarioParalelo, AnotherProcessHoldingTheEntryKeepsThisOneOut) {
  fs::create_directories(pasta);
  const std::string trava = pasta + "/" + ExecucaoUnicaParalela::chave(entrada()) + ".lock";
  int pronto[2];
  ASSERT_EQ(::pipe(pronto), 0);
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    const int fd = ::open(trava.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    (void)!::write(pronto[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(pronto[0], &c, 1), 1);
  int vezes = 0;
  EXPECT_EQ(codigoDe([&] { executar(vezes); }), "executor_task_in_progress");
  EXPECT_EQ(vezes, 0);
  ::kill(filho, SIGKILL);
  ::waitpid(filho, nullptr, 0);
  ::close(pronto[0]);
  ::close(pronto[1]);
  EXPECT_EQ(executar(vezes), (J{{"ok", true}, {"vez", 1}})) << "the lock went with the process";
}

// Run as a child process by the next test: starts the entry and is killed
// while its operation runs.
TEST_F(DiarioParalelo, DISABLED_FilhoMorreNoMeio) {
  const char* destino = std::getenv("ZEREZI_DIARIO_FILHO");
  ASSERT_NE(destino, nullptr);
  base::rodar(ExecucaoUnicaParalela(destino).executar(
      [destino]() -> base::Tarefa<J> {
        teste::escreverArquivo(std::string(destino) + "/rodando", "1");
        co_await base::esperar(std::chrono::hours(1));
        co_return J{};
      },
      entrada(), [] {}, seloDeTeste()));
}

TEST_F(DiarioParalelo, AProcessKilledBetweenItsReceiptsLeavesTheEntryUncertain) {
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    ::setenv("ZEREZI_DIARIO_FILHO", pasta.c_str(), 1);
    ::execl("/proc/self/exe", "filho", "--gtest_also_run_disabled_tests",
            "--gtest_filter=DiarioParalelo.DISABLED_FilhoMorreNoMeio", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(pasta + "/rodando"); }, std::chrono::seconds(20)));
  ::kill(filho, SIGKILL);
  ::waitpid(filho, nullptr, 0);
  EXPECT_EQ(J::parse(teste::lerArquivo(recibo()))["state"], "started");
  int vezes = 0;
  EXPECT_EQ(codigoDe([&] { executar(vezes); }), "previous_execution_uncertain");
  EXPECT_EQ(vezes, 0);
}

} // namespace
} // namespace zerezi
