// Pausing and resuming a real process tree: a task's run.sh with children
// and grandchildren, started in a temporary folder, read back through /proc.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/tarefas/controle_foco_tarefa.hpp"
#include "core/tarefas/isolamento_tarefa.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

ParametrosControleFoco parametros(long long pid, const std::string& id, bool pausar, int nice = 12) {
  ParametrosControleFoco p;
  p.cpuPercentual = 50;
  p.memoriaMb = 512;
  p.nice = nice;
  p.nucleos = 4;
  p.pausar = pausar;
  p.pid = pid;
  p.processosPorTarefa = 8;
  p.id = id;
  return p;
}

// The fields of /proc/<pid>/stat after the command name; empty once gone.
std::vector<std::string> campos(long long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  std::getline(f, linha);
  std::vector<std::string> r;
  const auto fecha = linha.rfind(") ");
  if (fecha == std::string::npos) return r;
  std::istringstream in(linha.substr(fecha + 2));
  for (std::string c; in >> c;) r.push_back(c);
  return r;
}
char estado(long long pid) {
  const auto c = campos(pid);
  return c.empty() ? '?' : c[0][0];
}
int niceDe(long long tid) { return std::stoi(campos(tid).at(16)); }

std::vector<long long> filhos(long long pid) {
  std::vector<long long> r;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string n = e.path().filename();
    if (n.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto c = campos(std::stoll(n));
    if (c.size() > 1 && std::stoll(c[1]) == pid) r.push_back(std::stoll(n));
  }
  return r;
}

class ArvoreDaTarefa : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("foco-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
  }
  void TearDown() override {
    for (long long pid : todos()) ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (lider > 0) {
      ::kill(-lider, SIGKILL);
      ::waitpid(lider, nullptr, 0);
    }
    if (!pathAntes.empty()) g_setenv("PATH", pathAntes.c_str(), TRUE);
    fs::remove_all(raiz);
  }

  // run.sh of task `id`: two sleeping children, one with a child of its own.
  long long iniciar(const std::string& id, const std::string& nomeDoScript = "run.sh") {
    fs::create_directories(raiz + "/" + id);
    const std::string script = raiz + "/" + id + "/" + nomeDoScript;
    teste::escreverArquivo(script, "#!/bin/sh\nsleep 300 &\n(sleep 301 & sleep 302; wait) &\nwhile :; do sleep 1; done\n");
    fs::permissions(script, fs::perms::owner_all);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      ::execl(script.c_str(), script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    lider = pid;
    // The whole tree up before anyone looks at it.
    for (int i = 0; i < 100 && todos().size() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return pid;
  }
  std::vector<long long> todos() const {
    std::vector<long long> r;
    if (lider <= 0) return r;
    std::vector<long long> fila = {lider};
    while (!fila.empty()) {
      const long long p = fila.back();
      fila.pop_back();
      r.push_back(p);
      for (long long f : filhos(p)) fila.push_back(f);
    }
    return r;
  }
  // Only the sleepers: the loop's own short sleeps come and go.
  std::vector<long long> dorminhocos() const {
    std::vector<long long> r;
    for (long long p : todos()) {
      std::ifstream f("/proc/" + std::to_string(p) + "/cmdline");
      std::string c((std::istreambuf_iterator<char>(f)), {});
      std::replace(c.begin(), c.end(), '\0', ' ');
      if (c.starts_with("sleep 30") || c.find("run.sh") != std::string::npos) r.push_back(p);
    }
    return r;
  }
  void programaNoPath(const std::string& nome, const std::string& texto) {
    fs::create_directories(raiz + "/bin");
    teste::escreverArquivo(raiz + "/bin/" + nome, texto);
    fs::permissions(raiz + "/bin/" + nome, fs::perms::owner_all);
    if (pathAntes.empty()) pathAntes = g_getenv("PATH");
    g_setenv("PATH", (raiz + "/bin:" + pathAntes).c_str(), TRUE);
  }

  std::string raiz, pathAntes;
  pid_t lider = 0;
};

TEST(ControleFoco, ParametrosForaDaFaixaDaoUmProgramaQueSoFalha) {
  struct Caso {
    const char* oque;
    void (*mudar)(ParametrosControleFoco&);
    bool valido;
  };
  const Caso casos[] = {
      {"como está", [](ParametrosControleFoco&) {}, true},
      {"nice 9", [](ParametrosControleFoco& p) { p.nice = 9; }, false},
      {"nice 20 ao retomar", [](ParametrosControleFoco& p) { p.nice = 20; }, false},
      {"nice 20 ao pausar", [](ParametrosControleFoco& p) { p.nice = 20, p.pausar = true; }, true},
      {"nice 21 ao pausar", [](ParametrosControleFoco& p) { p.nice = 21, p.pausar = true; }, false},
      {"cpu 0", [](ParametrosControleFoco& p) { p.cpuPercentual = 0; }, false},
      {"cpu 101", [](ParametrosControleFoco& p) { p.cpuPercentual = 101; }, false},
      {"memória 0", [](ParametrosControleFoco& p) { p.memoriaMb = 0; }, false},
      {"núcleos 0", [](ParametrosControleFoco& p) { p.nucleos = 0; }, false},
      {"pid 0", [](ParametrosControleFoco& p) { p.pid = 0; }, false},
      {"processos 0", [](ParametrosControleFoco& p) { p.processosPorTarefa = 0; }, false},
      {"id com aspas", [](ParametrosControleFoco& p) { p.id = "a';reboot;'"; }, false},
      {"unidade da tarefa", [](ParametrosControleFoco& p) { p.unidade = "zerezi-task-t1"; }, true},
      {"unidade de outra", [](ParametrosControleFoco& p) { p.unidade = "zerezi-task-t2"; }, false},
      {"unidade do sistema", [](ParametrosControleFoco& p) { p.unidade = "sshd"; }, false},
  };
  for (const auto& c : casos) {
    ParametrosControleFoco p = parametros(4242, "t1", false);
    c.mudar(p);
    const std::string s = scriptControleFocoPosix(p);
    if (!c.valido) {
      EXPECT_EQ(s, "exit 1") << c.oque;
      continue;
    }
    EXPECT_FALSE(std::regex_search(s, std::regex("@[A-Z]+@"))) << c.oque;
    EXPECT_NE(s.find("PID=4242\n"), std::string::npos) << c.oque;
    EXPECT_NE(s.find("QUOTA=200\n"), std::string::npos) << c.oque;
    EXPECT_NE(s.find("MEMBYTES=536870912\n"), std::string::npos) << c.oque;
    EXPECT_NE(s.find("THREADS=128\n"), std::string::npos) << c.oque;
  }
  EXPECT_EQ(isolamento_tarefa::limiteThreadsSystemd(0), 64);
  EXPECT_EQ(isolamento_tarefa::limiteThreadsSystemd(5), 80);
  EXPECT_EQ(isolamento_tarefa::limiteThreadsSystemd(10000), 4096);
}

TEST(ControleFoco, LeASaidaDoPrograma) {
  struct Caso {
    const char* saida;
    bool ok;
    std::optional<int> nice;
  };
  const Caso casos[] = {
      {"OK\n", true, std::nullopt},        {"OK NICE:12\n", true, 12},        {"  OK NICE:19 ", true, 19},
      {"OK NICE:20 DARWIN", true, 20},     {"OK NICE:20", false, std::nullopt}, {"OK NICE:9", false, std::nullopt},
      {"OK NICE:21 DARWIN", false, std::nullopt}, {"", false, std::nullopt}, {"ok", false, std::nullopt},
      {"OK\nOK", false, std::nullopt},
  };
  for (const auto& c : casos) {
    const auto r = ResultadoControleFoco::ler(c.saida);
    EXPECT_EQ(r.ok, c.ok) << c.saida;
    EXPECT_EQ(r.nice, c.nice) << c.saida;
  }
}

TEST(ControleFoco, OShellSoDevolveSaidaLimpaDeUmaSaidaZero) {
  EXPECT_EQ(base::rodar(_executarControlePosix({"-c", "echo olá"})), "olá\n");
  EXPECT_EQ(base::rodar(_executarControlePosix({"-c", "echo OK; exit 3"})), std::nullopt);
  EXPECT_EQ(base::rodar(_executarControlePosix({"-c", "printf 'OK\\377'"})), std::nullopt);
  EXPECT_FALSE(base::rodar(controlarFocoLocalComResultado(parametros(0, "t1", true))).ok);
  EXPECT_FALSE(base::rodar(controlarFocoLocalComResultado(parametros(1, "../x", true))).ok);
}

TEST_F(ArvoreDaTarefa, PausaParaAArvoreInteiraERetomaComPrioridadeMenor) {
  const long long pid = iniciar("t1");
  const auto arvore = dorminhocos();
  ASSERT_EQ(arvore.size(), 5u);
  auto r = base::rodar(controlarFocoLocalComResultado(parametros(pid, "t1", true)));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.nice, std::nullopt);
  for (long long p : arvore) EXPECT_EQ(estado(p), 'T') << p;

  r = base::rodar(controlarFocoLocalComResultado(parametros(pid, "t1", false, 13)));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.nice, 13);
  for (long long p : arvore) {
    EXPECT_NE(estado(p), 'T') << p;
    EXPECT_EQ(niceDe(p), 13) << p;
  }
}

TEST_F(ArvoreDaTarefa, UmPidReaproveitadoNuncaETocado) {
  // The same tree, but its root is no longer the task's run.sh.
  const long long pid = iniciar("t1", "outro.sh");
  const auto arvore = dorminhocos();
  // The tree inherits this process's priority (a run under nice starts above 0).
  const int herdado = niceDe(::getpid());
  for (bool pausar : {true, false}) {
    EXPECT_FALSE(base::rodar(controlarFocoLocalComResultado(parametros(pid, "t1", pausar))).ok);
    for (long long p : arvore) {
      EXPECT_NE(estado(p), 'T') << p;
      EXPECT_EQ(niceDe(p), herdado) << p;
    }
  }
}

TEST_F(ArvoreDaTarefa, UmaPausaQueEstouraOTempoDesfazSoOQueEstaRodadaParou) {
  const long long pid = iniciar("t1");
  ASSERT_EQ(dorminhocos().size(), 5u);
  std::vector<long long> netos;
  for (long long f : filhos(pid))
    for (long long n : filhos(f)) netos.push_back(n);
  // The root was stopped by someone else before the pause.
  ::kill(static_cast<pid_t>(pid), SIGSTOP);
  // The second listing of children hangs: the 4 s limit ends the program
  // after it stopped the root's children and before their own.
  programaNoPath("ps", "#!/bin/sh\ncase \"$*\" in *-axo*)\n  n=$(cat \"$0.n\" 2>/dev/null || echo 0); n=$((n + 1))\n"
                       "  echo $n > \"$0.n\"; [ $n -ge 2 ] && sleep 30 ;;\nesac\nexec /usr/bin/ps \"$@\"\n");
  const auto inicio = std::chrono::steady_clock::now();
  const auto r = base::rodar(controlarFocoLocalComResultado(parametros(pid, "t1", true)));
  const auto passou = std::chrono::steady_clock::now() - inicio;
  EXPECT_FALSE(r.ok);
  EXPECT_GE(passou, std::chrono::seconds(4));
  EXPECT_LT(passou, std::chrono::seconds(7));
  EXPECT_EQ(estado(pid), 'T');
  ASSERT_FALSE(filhos(pid).empty());
  for (long long f : filhos(pid)) EXPECT_NE(estado(f), 'T') << f;
  ASSERT_FALSE(netos.empty());
  for (long long n : netos) EXPECT_NE(estado(n), 'T') << n;
}

TEST_F(ArvoreDaTarefa, UmaThreadQueRecusaPrioridadeMaiorLevaAArvoreAoNiceDela) {
  const long long pid = iniciar("t1");
  const auto arvore = dorminhocos();
  ASSERT_EQ(arvore.size(), 5u);
  const long long teimoso = arvore.back();
  ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(teimoso), 15), 0);
  // As an ordinary user would be: no thread gets a lower nice than it has.
  programaNoPath("renice", "#!/bin/sh\natual=$(ps -o ni= -p \"$3\" | sed 's/ //g')\n"
                           "[ \"$1\" -lt \"$atual\" ] && exit 1\nexec /usr/bin/renice \"$@\"\n");
  const auto r = base::rodar(controlarFocoLocalComResultado(parametros(pid, "t1", false, 10)));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.nice, 15);
  for (long long p : arvore) EXPECT_EQ(niceDe(p), 15) << p;
}

} // namespace
} // namespace zerezi
