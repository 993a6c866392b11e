// A process killed while it writes a server conversation leaves the local
// database with the old snapshot or the new one, never a mix.
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <gio/gio.h>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/retrato_remoto/apoio.hpp"
#include "tests/data/preferencias/apoio.hpp"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kRemota = "srv-grande";
constexpr const char* kVarDoFilho = "ZEREZI_RETRATO_FILHO";

// Revisions alternate in size, so a mix of two would show in the count too.
std::size_t falasDaRevisao(std::int64_t revisao) { return revisao % 2 ? 350 : 480; }

std::string textoDa(std::int64_t revisao, std::size_t k) {
  return "v" + std::to_string(revisao) + "-" + std::to_string(k) + " " + std::string(80, 'x');
}

zerezi::ZuConversation grande(std::int64_t revisao) {
  json lista = json::array();
  for (std::size_t k = 0; k < falasDaRevisao(revisao); ++k)
    lista.push_back(teste::falaDoServidor("m" + std::to_string(k), k % 2 ? "assistant" : "user", textoDa(revisao, k),
                                          100 + static_cast<std::int64_t>(k)));
  return teste::conversaDoServidor(kRemota, revisao, lista, "", "rev " + std::to_string(revisao));
}

// Run in a child process only: applies ever newer revisions until killed,
// noting each revision before it starts and that one was written.
TEST(DISABLED_FilhoDoRetrato, AplicaAteSerMorto) {
  const char* pasta = std::getenv(kVarDoFilho);
  if (!pasta) GTEST_SKIP();
  zerezi::Store store(std::make_unique<teste::CofreNaMemoria>(std::make_shared<teste::CofreNaMemoria::Estado>()));
  base::rodar(store.init(std::string(pasta) + "/configuracoes.json"));
  zerezi::Db db;
  zerezi::AppState estado(store, db);
  auto atual = base::rodar(db.byRemoteId(kRemota));
  ASSERT_TRUE(atual);
  std::int64_t revisao = atual->revision;
  const std::string aplicando = std::string(pasta) + "/aplicando";
  const std::string vivo = std::string(pasta) + "/filho-vivo";
  for (;;) {
    const std::string r = std::to_string(++revisao);
    g_file_set_contents(aplicando.c_str(), r.c_str(), -1, nullptr);
    base::rodar(estado.aplicarConversaDaConta(nullptr, grande(revisao)));
    g_file_set_contents(vivo.c_str(), "1", 1, nullptr);
  }
}

class EscritaInterrompidaTest : public teste::RetratoTeste {
protected:
  pid_t gerarFilho() {
    g_setenv(kVarDoFilho, pastaDoApp().c_str(), TRUE);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string a1 = "--gtest_also_run_disabled_tests", a2 = "--gtest_filter=DISABLED_FilhoDoRetrato.*";
    char* argv[] = {exe.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = -1;
    const int erro = posix_spawn(&pid, exe.c_str(), &acoes, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&acoes);
    g_unsetenv(kVarDoFilho);
    return erro == 0 ? pid : -1;
  }

  // The revision found, after checking the conversation and its messages agree on it.
  std::int64_t conferir() {
    auto c = porRemoto(kRemota);
    if (!c) {
      ADD_FAILURE() << "a conversa sumiu";
      return -1;
    }
    const std::int64_t r = c->revision;
    EXPECT_EQ(c->title, "rev " + std::to_string(r));
    auto m = falas(c->id());
    EXPECT_EQ(m.size(), falasDaRevisao(r)) << "revisão " << r;
    for (std::size_t k = 0; k < m.size(); ++k) {
      if (m[k].text() != textoDa(r, k) || m[k].id() != std::string(kRemota) + ":m" + std::to_string(k)) {
        ADD_FAILURE() << "revisão " << r << ", mensagem " << k << ": " << m[k].id() << " " << m[k].text().substr(0, 12);
        break;
      }
    }
    return r;
  }
};

TEST_F(EscritaInterrompidaTest, AKillAtAnyMomentLeavesTheOldOrTheNewSnapshot) {
  aplicar(grande(1));
  // Kill points are spread over the time one application takes here.
  const auto inicio = std::chrono::steady_clock::now();
  aplicar(grande(2));
  const auto umaEscrita = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
  base::rodar(store->persistido());
  std::int64_t anterior = conferir();
  int noMeio = 0;
  const std::string vivo = pastaDoApp() + "/filho-vivo";
  const std::string aplicando = pastaDoApp() + "/aplicando";
  for (double fracao : {0.0, 0.3, 0.6, 1.0, 1.5, 2.0}) {
    reabrir(); // nothing of this process holds the file while the child writes
    fs::remove(vivo);
    const pid_t filho = gerarFilho();
    ASSERT_GT(filho, 0);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!fs::exists(vivo) && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(umaEscrita * fracao);
    kill(filho, SIGKILL);
    int estadoDoFilho = 0;
    waitpid(filho, &estadoDoFilho, 0);
    ASSERT_TRUE(WIFSIGNALED(estadoDoFilho)) << "o filho terminou sozinho";

    reabrir();
    const std::int64_t r = conferir();
    EXPECT_GT(r, anterior); // the child wrote one before it was killed
    gchar* texto = nullptr;
    ASSERT_TRUE(g_file_get_contents(aplicando.c_str(), &texto, nullptr, nullptr));
    noMeio += std::stoll(texto) > r; // it was applying the next one
    g_free(texto);
    anterior = r;
  }
  // Kills that came in the middle of an application, not between two.
  EXPECT_GT(noMeio, 0);
}

} // namespace
