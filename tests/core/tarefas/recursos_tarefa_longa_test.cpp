#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <glib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <csignal>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/missoes/hardware_tarefa_longa.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zerezi::AmostraRecursosTarefa;
using zerezi::RecursosTarefaLonga;

struct PastaDeRecursos {
  PastaDeRecursos() {
    char* d = g_dir_make_tmp("recursos-XXXXXX", nullptr);
    caminho = d;
    g_free(d);
  }
  ~PastaDeRecursos() { fs::remove_all(caminho); }
  fs::path caminho;
};

// A program on PATH for the length of a test.
struct ProgramaNoPath {
  ProgramaNoPath(const fs::path& pasta) : antes(g_getenv("PATH") ? g_getenv("PATH") : "") {
    g_setenv("PATH", (pasta.string() + ":" + antes).c_str(), TRUE);
  }
  ~ProgramaNoPath() { g_setenv("PATH", antes.c_str(), TRUE); }
  std::string antes;
};

void programaDeTeste(const fs::path& arquivo, const std::string& texto) {
  teste::escreverArquivo(arquivo.string(), texto);
  fs::permissions(arquivo, fs::perms::owner_all);
}

TEST(ComandoHardware, GivesTheOutputOfACommandThatEndedWellAndNothingElse) {
  PastaDeRecursos p;
  programaDeTeste(p.caminho / "nvidia-smi",
             "#!/bin/sh\n[ \"$1\" = --query-gpu=utilization.gpu,memory.used ] || exit 2\nprintf '37, 2048\\n'\n");
  programaDeTeste(p.caminho / "falha", "#!/bin/sh\necho parcial\nexit 3\n");
  programaDeTeste(p.caminho / "binario", "#!/bin/sh\nprintf 'a\\377b\\n'\n");
  programaDeTeste(p.caminho / "tagarela", "#!/bin/sh\nyes 0123456789012345678901234567890123456789\n");
  ProgramaNoPath path(p.caminho);

  EXPECT_EQ(base::rodar(zerezi::comandoHardware("nvidia-smi", {"--query-gpu=utilization.gpu,memory.used"})),
            "37, 2048\n");
  // The arguments reach the program as they are, not through a shell.
  EXPECT_EQ(base::rodar(zerezi::comandoHardware("nvidia-smi", {"--query-gpu=utilization.gpu,memory.used; exit 0"})),
            std::nullopt);
  EXPECT_EQ(base::rodar(zerezi::comandoHardware("falha", {})), std::nullopt);
  EXPECT_EQ(base::rodar(zerezi::comandoHardware("binario", {})), std::nullopt) << "not UTF-8";
  EXPECT_EQ(base::rodar(zerezi::comandoHardware("tagarela", {})), std::nullopt) << "endless output";
  EXPECT_EQ(base::rodar(zerezi::comandoHardware("zerezi-sem-este-programa", {})), std::nullopt);
}

TEST(ComandoHardware, AHungCommandIsGivenUpAfterFourSecondsAndLeftNoProcess) {
  PastaDeRecursos p;
  const fs::path pid = p.caminho / "pid";
  programaDeTeste(p.caminho / "pendurado", "#!/bin/sh\necho $$ > '" + pid.string() + "'\nexec sleep 30\n");
  ProgramaNoPath path(p.caminho);
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(base::rodar(zerezi::comandoHardware("pendurado", {})), std::nullopt);
  const auto levou = std::chrono::steady_clock::now() - inicio;
  EXPECT_GE(levou, 3900ms);
  EXPECT_LT(levou, 8s);
  const int filho = std::stoi(teste::lerArquivo(pid.string()));
  // Killed at once; its reaping may take a moment.
  EXPECT_TRUE(teste::esperarAte([&] { return ::kill(filho, 0) != 0; }, 2s)) << "the child outlived the call";
}

TEST(ColetarRecursosLocais, ReadsThisComputerAndTheFreeSpaceOfTheWorkFolder) {
  PastaDeRecursos p;
  auto coleta = zerezi::coletarRecursosLocais(p.caminho.string(), {.telaCheia = [] { return false; }});
  const auto a = base::rodar(std::move(coleta));
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->cpuPc);
  EXPECT_GE(*a->cpuPc, 0);
  EXPECT_LE(*a->cpuPc, 100);
  ASSERT_TRUE(a->memoryPcMb);
  EXPECT_GT(*a->memoryPcMb, 0);
  // df's available blocks, against the file system's own figure.
  struct statvfs s {};
  ASSERT_EQ(::statvfs(p.caminho.c_str(), &s), 0);
  const double livre = static_cast<double>(s.f_bavail) * static_cast<double>(s.f_frsize) / 1048576.0;
  ASSERT_TRUE(a->freeDiskMb);
  EXPECT_NEAR(*a->freeDiskMb, livre, 1024);
  EXPECT_FALSE(a->cpuTarefa);
  EXPECT_FALSE(a->memoriaTarefaMb);
  EXPECT_LE(std::abs(a->quando - zerezi::agoraDaAmostraMs()), 2000);
}

TEST(ColetarRecursosLocais, FixtureCopiesGiveTheirFiguresAndTheBattery) {
  PastaDeRecursos p;
  const fs::path stat = p.caminho / "stat", meminfo = p.caminho / "meminfo", energia = p.caminho / "power_supply";
  // The same counters twice: no time passed, so no processor figure.
  teste::escreverArquivo(stat.string(), "cpu  100 0 50 800 50 0 0 0 0 0\ncpu0 1 2 3 4\n");
  teste::escreverArquivo(meminfo.string(), "MemTotal:  8388608 kB\nMemFree: 1 kB\nMemAvailable:  2097152 kB\n");
  fs::create_directories(energia / "AC");
  fs::create_directories(energia / "BAT0");
  fs::create_directories(energia / "hidpp_battery_0");
  teste::escreverArquivo((energia / "AC" / "online").string(), "1\n");
  teste::escreverArquivo((energia / "BAT0" / "status").string(), "Charging\n");
  const zerezi::FontesDeRecursosLocais fontes{stat.string(), meminfo.string(), energia.string(), [] { return true; }};
  auto primeira = zerezi::coletarRecursosLocais(p.caminho.string(), fontes);
  auto a = base::rodar(std::move(primeira));
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->cpuPc);
  EXPECT_EQ(a->memoryPcMb, 6144.0);
  EXPECT_FALSE(a->naBateria);
  EXPECT_TRUE(a->telaCheia);

  // Any supply discharging, a mouse's battery too.
  teste::escreverArquivo((energia / "hidpp_battery_0" / "status").string(), " Discharging\n");
  teste::escreverArquivo(meminfo.string(), "MemTotal:  8388608 kB\n");
  auto segunda = zerezi::coletarRecursosLocais("", fontes);
  a = base::rodar(std::move(segunda));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->naBateria);
  EXPECT_FALSE(a->memoryPcMb) << "without MemAvailable";
  EXPECT_TRUE(a->freeDiskMb) << "the current folder";

  for (const char* ilegivel : {"cpu  1 2 x 4\n", "cpu\n", ""}) {
    teste::escreverArquivo(stat.string(), ilegivel);
    auto coleta = zerezi::coletarRecursosLocais(p.caminho.string(), fontes);
    EXPECT_FALSE(base::rodar(std::move(coleta))) << ilegivel;
  }
  auto semArquivo = zerezi::coletarRecursosLocais(
      p.caminho.string(), {(p.caminho / "nada").string(), meminfo.string(), energia.string(), [] { return false; }});
  EXPECT_FALSE(base::rodar(std::move(semArquivo)));
}

TEST(ColetarRecursosLocais, DfOutputShapesTheFreeDisk) {
  PastaDeRecursos p;
  const fs::path bin = p.caminho / "bin";
  fs::create_directories(bin);
  struct Caso {
    const char* saida;
    std::optional<double> mb; // NaN: unparsable
  } casos[] = {
      {"Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/x 100 50 2048 50% /\n", 2.0},
      {"Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/x 100 50\n", std::nullopt},
      {"Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/x 100 50 muito 50% /\n", std::nan("")},
      {"", std::nullopt},
  };
  ProgramaNoPath path(bin);
  for (const auto& c : casos) {
    programaDeTeste(bin / "df",
                    std::string("#!/bin/sh\n[ \"$1 $2\" = '-Pk --' ] || exit 2\nprintf '%s' '") + c.saida + "'\n");
    auto coleta = zerezi::coletarRecursosLocais(p.caminho.string(), {.telaCheia = [] { return false; }});
    const auto a = base::rodar(std::move(coleta));
    ASSERT_TRUE(a) << c.saida;
    if (!c.mb) {
      EXPECT_FALSE(a->freeDiskMb) << c.saida;
    } else if (std::isnan(*c.mb)) {
      ASSERT_TRUE(a->freeDiskMb);
      EXPECT_TRUE(std::isnan(*a->freeDiskMb));
      EXPECT_FALSE(a->paraPainelPareado().contains("freeDiskMb"));
    } else {
      EXPECT_EQ(a->freeDiskMb, c.mb);
    }
  }
}

TEST(TelaCheiaLinux, NoDisplayIsNotFullScreen) {
  const std::string antes = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";
  g_unsetenv("DISPLAY");
  EXPECT_FALSE(base::rodar(zerezi::_telaCheiaLinux()));
  g_setenv("DISPLAY", "", TRUE);
  EXPECT_FALSE(base::rodar(zerezi::_telaCheiaLinux()));
  if (!antes.empty()) g_setenv("DISPLAY", antes.c_str(), TRUE);
}

TEST(TelaCheiaLinux, TheActiveWindowAsXpropTellsIt) {
  PastaDeRecursos p;
  const fs::path bin = p.caminho / "bin";
  fs::create_directories(bin);
  ProgramaNoPath path(bin);
  const std::string antes = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";
  g_setenv("DISPLAY", ":99", TRUE);
  struct Caso {
    const char* raiz;
    const char* estado;
    bool cheia;
  } casos[] = {
      {"_NET_ACTIVE_WINDOW(WINDOW): window id # 0x2a00007", "_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN", true},
      {"_NET_ACTIVE_WINDOW(WINDOW): window id # 0x2a00007", "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT",
       false},
      {"_NET_ACTIVE_WINDOW(WINDOW): window id # 0x0", "_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN", false},
      {"_NET_ACTIVE_WINDOW:  not found.", "_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN", false},
  };
  for (const auto& c : casos) {
    programaDeTeste(bin / "xprop", std::string("#!/bin/sh\ncase \"$*\" in\n") + "  '-root _NET_ACTIVE_WINDOW') echo '" +
                                  c.raiz + "' ;;\n  '-id 0x2a00007 _NET_WM_STATE') echo '" + c.estado +
                                  "' ;;\n  *) exit 1 ;;\nesac\n");
    EXPECT_EQ(base::rodar(zerezi::_telaCheiaLinux()), c.cheia) << c.raiz << " / " << c.estado;
  }
  programaDeTeste(bin / "xprop", "#!/bin/sh\necho '_NET_WM_STATE_FULLSCREEN 0x2a00007'\nexit 1\n");
  EXPECT_FALSE(base::rodar(zerezi::_telaCheiaLinux())) << "xprop failed";
  if (antes.empty()) g_unsetenv("DISPLAY");
  else g_setenv("DISPLAY", antes.c_str(), TRUE);
}

TEST(ScriptRecursosSsh, RefusesWhatCouldNotNameTheWrapper) {
  for (const auto& [pid, id] : std::vector<std::pair<long long, std::string>>{
           {0, "t1"}, {-4, "t1"}, {10, "a/b"}, {10, "a b"}, {10, ""}, {10, "t;rm"}, {10, "tá"}})
    EXPECT_EQ(zerezi::scriptRecursosSsh("/tmp", pid, id), "exit 1\n") << pid << " " << id;
  const std::string s = zerezi::scriptRecursosSsh("/tmp", 42, "Ab_9-z");
  EXPECT_TRUE(s.starts_with("set -eu\n"));
  EXPECT_NE(s.find("args=$(ps -p 42 -o args=)\n"), std::string::npos);
  EXPECT_NE(s.find("*\"/Ab_9-z/run.sh\"*"), std::string::npos);
  EXPECT_TRUE(s.ends_with("printf 'END\\n'\n"));
}

// Run by sh here, as the host runs it: only the task's own wrapper is measured.
TEST(ScriptRecursosSsh, MeasuresTheWrapperAndTheFolderNamedWithAQuote) {
  PastaDeRecursos p;
  const fs::path pasta = p.caminho / "it's here";
  fs::create_directories(pasta / "t-1");
  GPid filho = 0;
  const std::string wrapper = (pasta / "t-1" / "run.sh").string();
  gchar* argv[] = {const_cast<gchar*>("/bin/sh"), const_cast<gchar*>(wrapper.c_str()), nullptr};
  programaDeTeste(wrapper, "#!/bin/sh\nsleep 30\n");
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &filho, nullptr));
  // The script knows the task by its wrapper on the command line: wait for
  // the exec, which a loaded machine can hold back for a while.
  const auto linhaDeComando = [&] {
    std::ifstream f("/proc/" + std::to_string(filho) + "/cmdline", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  for (int volta = 0; volta < 200 && linhaDeComando().find(wrapper) == std::string::npos; ++volta) g_usleep(50000);
  auto rodar = [&](long long pid, const std::string& id) {
    auto sh = base::executarProcesso({"/bin/sh", "-c", zerezi::scriptRecursosSsh(pasta.string(), pid, id)});
    return base::rodar(std::move(sh));
  };
  const auto r = rodar(filho, "t-1");
  ::kill(filho, SIGKILL);
  g_spawn_close_pid(filho);
  ASSERT_EQ(r.status, 0) << r.erros;
  std::istringstream linhas(r.saida);
  std::string marca, cores, cpu, mem, disco;
  linhas >> marca >> cores >> cpu >> mem >> disco;
  EXPECT_EQ(marca, "HOST");
  EXPECT_EQ(std::stoi(cores), static_cast<int>(g_get_num_processors()));
  EXPECT_GT(std::stod(mem), 0);
  EXPECT_GT(std::stod(disco), 0) << "the quoted folder reached df";
  // ps pads its columns: a short process number comes with spaces before it.
  bool listado = false;
  for (std::string linha; std::getline(linhas, linha);) {
    std::istringstream campos(linha);
    std::string primeiro;
    campos >> primeiro;
    listado = listado || primeiro == std::to_string(filho);
  }
  EXPECT_TRUE(listado) << r.saida;
  EXPECT_TRUE(r.saida.ends_with("END\n"));
  // Another process under that number, or another task's id, is not measured.
  EXPECT_NE(rodar(::getpid(), "t-1").status, 0);
  EXPECT_NE(rodar(filho, "t-2").status, 0);
}

TEST(AmostraRecursosTarefa, ThePairedPanelGetsOnlyPresentFiniteFigures) {
  const AmostraRecursosTarefa a{.quando = 1700000000123,
                                .cpuPc = 12.5,
                                .memoryPcMb = -1,
                                .freeDiskMb = std::nan(""),
                                .discoTarefaMb = 0,
                                .cpuTarefa = INFINITY,
                                .memoriaTarefaMb = 300,
                                .naBateria = true,
                                .telaCheia = true};
  EXPECT_EQ(a.paraPainelPareado().dump(), R"({"at":1700000000123,"cpuPc":12.5,"memoryTaskMb":300.0,"taskDiskMb":0.0})");
}

// The sampler with its clock in the test's hands.
struct Amostrador : ::testing::Test {
  void SetUp() override { r.relogio = [this] { return agora; }; }
  AmostraRecursosTarefa em(std::int64_t quando, std::optional<double> cpu = 50) {
    return {.quando = quando, .cpuPc = cpu};
  }
  base::Tarefa<std::optional<AmostraRecursosTarefa>> medir(const std::string& id) {
    return r.medir(id, [this]() -> base::Tarefa<std::optional<AmostraRecursosTarefa>> {
      ++medicoes;
      co_await base::esperar(50ms);
      co_return AmostraRecursosTarefa{.quando = agora};
    });
  }
  base::Tarefa<void> guardar(std::string id, std::optional<bool>* saida) {
    auto m = medir(id);
    *saida = (co_await std::move(m)).has_value();
  }
  RecursosTarefaLonga r;
  std::int64_t agora = 1'000'000'000;
  int medicoes = 0;
};

TEST_F(Amostrador, OneMeasurementInFlightAndOneEveryTenSeconds) {
  // The second asks while the first is still measuring: none at once.
  std::optional<bool> primeira;
  base::disparar(guardar("t", &primeira), "primeira medida");
  const bool segunda = base::rodar(medir("t")).has_value();
  ASSERT_TRUE(teste::esperarAte([&] { return primeira.has_value(); }));
  EXPECT_TRUE(*primeira);
  EXPECT_FALSE(segunda);
  EXPECT_EQ(medicoes, 1);
  agora += 5'000;
  EXPECT_FALSE(base::rodar(medir("t")));
  EXPECT_TRUE(base::rodar(medir("u"))) << "each task has its own pace";
  agora += 5'000;
  EXPECT_TRUE(base::rodar(medir("t")));
  EXPECT_EQ(medicoes, 3);
}

TEST_F(Amostrador, AFailedMeasurementEndsTheSaturatedRunAndAnErrorReachesTheCaller) {
  EXPECT_FALSE(r.sobPressao("t", em(agora, 95)));
  auto falha = r.medir("t", []() -> base::Tarefa<std::optional<AmostraRecursosTarefa>> { co_return std::nullopt; });
  EXPECT_FALSE(base::rodar(std::move(falha)));
  EXPECT_FALSE(r.sobPressao("t", em(agora + 25'000, 95))) << "a new run starts";
  agora += 10'000;
  auto erro = r.medir("t", []() -> base::Tarefa<std::optional<AmostraRecursosTarefa>> {
    throw std::runtime_error("sem leitura");
    co_return std::nullopt;
  });
  EXPECT_THROW(base::rodar(std::move(erro)), std::runtime_error);
  agora += 10'000;
  EXPECT_TRUE(base::rodar(medir("t"))) << "the error left nothing in flight";
}

TEST_F(Amostrador, SaturationNeedsTwentySecondsAboveNinety) {
  struct Passo {
    std::int64_t s;
    std::optional<double> cpu;
    bool pressao;
  } passos[] = {{0, 91, false},  {10, 91, false}, {20, 91, true},        {30, 90, false},
                {40, 95, false}, {55, std::nullopt, false}, {60, 99, false}, {70, NAN, false},
                {80, 99, false}, {100, 99.5, true}};
  for (const auto& p : passos)
    EXPECT_EQ(r.sobPressao("t", em(agora + p.s * 1000, p.cpu)), p.pressao) << p.s << " s";
}

TEST_F(Amostrador, KeepsTheNewest180OfHalfAnHourAndThe32LatestTasks) {
  for (int i = 0; i < 181; ++i) r.registrar("t", em(agora - 181'000 + i * 1000, i));
  auto lista = r.de("t");
  ASSERT_EQ(lista.size(), 180u);
  EXPECT_EQ(lista.front().cpuPc, 1);

  r.registrar("v", em(agora - 31 * 60'000));
  r.registrar("v", em(agora - 60'000));
  r.registrar("v", em(agora));
  EXPECT_EQ(r.de("v").size(), 2u) << "31 minutes older than the newest";
  r.registrar("v", em(agora + 5'000));
  EXPECT_EQ(r.de("v").size(), 2u) << "dated in the future";

  int avisos = 0;
  r.adicionarOuvinte([&] { ++avisos; });
  // "t" was registered first, but registering again makes it the most recent.
  EXPECT_FALSE(r.sobPressao("v", em(agora, 99)));
  r.registrar("t", em(agora));
  agora += 10'000;
  for (int i = 0; i < 31; ++i) r.registrar("x" + std::to_string(i), em(agora));
  EXPECT_EQ(avisos, 32);
  EXPECT_TRUE(r.de("v").empty()) << "the least recently registered left";
  EXPECT_FALSE(r.de("t").empty());
  EXPECT_FALSE(r.sobPressao("v", em(agora + 30'000, 99))) << "its saturation left with it";
  EXPECT_TRUE(r.de("nenhuma").empty());
}

} // namespace
