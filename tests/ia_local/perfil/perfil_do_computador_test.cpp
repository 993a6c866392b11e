#include "ia_local/perfil_do_computador.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/linhas_do_log.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Named apart: the folder's tests may share one unity translation unit.
namespace perfil_teste {

constexpr std::int64_t kMiB = 1048576;

// ---- parsers ----

TEST(PerfilMeminfo, TotalAndAvailableOrTheFallback) {
  struct Caso {
    const char* nome;
    const char* texto;
    std::int64_t total, livre;
  } casos[] = {
      {"available wins", "MemTotal:       16000000 kB\nMemFree:         1000 kB\nMemAvailable:    8000000 kB\n"
                         "Buffers:          200 kB\nCached:          3000 kB\nSwapCached:        7 kB\n",
       16000000LL * 1024, 8000000LL * 1024},
      // SwapCached must not be taken for Cached.
      {"no MemAvailable", "MemTotal: 4096 kB\nMemFree: 100 kB\nSwapCached: 999 kB\nBuffers: 20 kB\nCached: 300 kB\n",
       4096LL * 1024, 420LL * 1024},
      {"MemAvailable 0", "MemTotal: 4096 kB\nMemFree: 100 kB\nMemAvailable: 0 kB\nCached: 1 kB\n", 4096LL * 1024,
       101LL * 1024},
      {"first match only", "MemTotal: 10 kB\nMemTotal: 20 kB\nMemAvailable: 5 kB\n", 10240, 5120},
      {"missing total", "MemFree: 1 kB\n", 0, 1024},
      {"not in kB or malformed", "MemTotal: 10 MB\nMemTotal:abc kB\nMemAvailable:\t7kB\n", 0, 7168},
      {"empty", "", 0, 0},
  };
  for (const auto& c : casos) {
    const auto m = lerMeminfo(c.texto);
    EXPECT_EQ(m.ramTotal, c.total) << c.nome;
    EXPECT_EQ(m.ramLivre, c.livre) << c.nome;
  }
}

std::string processadores(int socket, int nucleos, int threads, bool comCoreId, const char* extra = "") {
  std::string t;
  static int n = 0;
  for (int c = 0; c < nucleos; ++c)
    for (int h = 0; h < threads; ++h) {
      t += "processor\t: " + std::to_string(n++) + "\n";
      t += "model name\t:   Example CPU 3000  \n";
      t += "physical id\t: " + std::to_string(socket) + "\n";
      if (comCoreId) t += "core id\t\t: " + std::to_string(c) + "\n";
      t += extra;
      t += "\n";
    }
  return t;
}

TEST(PerfilCpuinfo, CoresThreadsAndFlags) {
  const std::string flags = "flags\t\t: fpu sse2 avx avx2 avx512bw\n";
  struct Caso {
    const char* nome;
    std::string texto;
    int fisicos, logicos;
    bool avx2, avx512;
  } casos[] = {
      {"one socket with two threads per core", processadores(0, 4, 2, true, flags.c_str()), 4, 8, true, false},
      // Core ids restart on each socket: they are still different cores.
      {"two sockets", processadores(0, 2, 1, true) + processadores(1, 2, 1, true), 4, 4, false, false},
      {"cpu cores line only", processadores(0, 3, 1, false, "cpu cores\t: 6\n"), 6, 3, false, false},
      {"neither", processadores(0, 3, 1, false), 3, 3, false, false},
      {"avx512f", "processor : 0\nflags : avx512f avx2\n", 1, 1, true, true},
      // Only the first flags line counts.
      {"first flags line", "flags : sse\nflags : avx2\n", 1, 1, false, false},
      {"empty", "", 1, 1, false, false},
  };
  for (const auto& c : casos) {
    const auto r = lerCpuinfo(c.texto);
    EXPECT_EQ(r.nucleosFisicos, c.fisicos) << c.nome;
    EXPECT_EQ(r.nucleosLogicos, c.logicos) << c.nome;
    EXPECT_EQ(r.avx2, c.avx2) << c.nome;
    EXPECT_EQ(r.avx512, c.avx512) << c.nome;
  }
  EXPECT_EQ(lerCpuinfo(processadores(0, 1, 1, true)).modelo, "Example CPU 3000");
  EXPECT_EQ(lerCpuinfo("processor : 0\n").modelo, "");
}

TEST(PerfilNvidiaSmi, OneCardPerLineAndBadFieldsLeftOut) {
  const auto gpus = lerNvidiaSmi("NVIDIA GeForce RTX 4070, 12288, 11000, 45\n"
                                 "Tesla T4, 15360, [N/A], [N/A]\n"
                                 ", 100, 1, 1\n"
                                 "Broken, lots, 1, 1\n"
                                 "OnlyName\n"
                                 "\n"
                                 "Old Card, 2048\r\n");
  ASSERT_EQ(gpus.size(), 3u);
  EXPECT_EQ(gpus[0].nome, "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(gpus[0].vram, 12884901888LL);
  EXPECT_EQ(gpus[0].vramLivre, 11534336000LL);
  EXPECT_EQ(gpus[0].temperatura, 45.0);
  EXPECT_EQ(gpus[0].fabricante, FabricanteGpu::nvidia);
  EXPECT_FALSE(gpus[0].integrada);
  EXPECT_EQ(gpus[1].vram, 15360 * kMiB);
  EXPECT_FALSE(gpus[1].vramLivre);
  EXPECT_FALSE(gpus[1].temperatura);
  EXPECT_EQ(gpus[2].nome, "Old Card");
  EXPECT_EQ(gpus[2].vram, 2048 * kMiB);
  EXPECT_FALSE(gpus[2].vramLivre);
}

TEST(PerfilDf, AvailableBlocksOfTheLastLine) {
  struct Caso {
    const char* texto;
    std::optional<std::int64_t> livre;
  } casos[] = {
      {"Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/nvme0n1p2 976285652 500000000 426285652 54% /\n",
       426285652LL * 1024},
      {"Filesystem 1024-blocks Used Available Capacity Mounted on\n\n  /dev/sda1  100 10 90 10% /home  \n\n", 90 * 1024},
      {"Filesystem 1024-blocks Used Available Capacity Mounted on\n", std::nullopt},
      {"Filesystem 1024-blocks Used Available\n/dev/sda1 100 10\n", std::nullopt},
      {"Filesystem 1024-blocks Used Available\n/dev/sda1 100 10 -\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(lerDf(c.texto), c.livre) << c.texto;
}

TEST(PerfilClassificadores, IntegratedAndMakerByName) {
  struct Integ {
    const char* nome;
    std::int64_t vram;
    bool integrada;
  } integ[] = {
      {"AMD Radeon(TM) Graphics", 8LL << 30, true},
      {"AMD Radeon Graphics", 0, true},
      {"Radeon Vega 8 Graphics", 4LL << 30, true},
      {"Intel Arc A770", 16LL << 30, false},
      {"Intel(R) Arc(TM) Graphics", 0, true},
      {"Intel UHD Graphics 770", 0, true},
      {"Some Card", 536870912, false},
      {"Some Card", 536870911, true},
      {"Some Card", 0, false},
      {"AMD Radeon RX 7900 XTX", 24LL << 30, false},
  };
  for (const auto& c : integ) EXPECT_EQ(pareceIntegrada(c.nome, c.vram), c.integrada) << c.nome << " " << c.vram;

  struct Fab {
    const char* nome;
    FabricanteGpu f;
  } fab[] = {
      {"NVIDIA A100", FabricanteGpu::nvidia},   {"GeForce GTX 1080", FabricanteGpu::nvidia},
      {"Quadro P2000", FabricanteGpu::nvidia},  {"RTX A4000", FabricanteGpu::nvidia},
      {"AMD Radeon RX 6600", FabricanteGpu::amd}, {"Radeon Pro 5500M", FabricanteGpu::amd},
      {"ATI Mobility", FabricanteGpu::amd},     {"Intel Iris Xe", FabricanteGpu::intel},
      {"Apple M2 GPU", FabricanteGpu::apple},   {"Matrox G200", FabricanteGpu::outra},
      // "Corporation" holds "ati" but not "ati ": no false AMD match.
      {"VMware Corporation SVGA", FabricanteGpu::outra},
  };
  for (const auto& c : fab) EXPECT_EQ(fabricantePeloNome(c.nome), c.f) << c.nome;
}

TEST(PerfilLspci, DisplayDevicesByVendorLaterReplacing) {
  const auto vistos = lerLspci(
      "00:00.0 \"Host bridge\" \"Intel Corporation\" \"Device 4621\" -r02 \"Lenovo\" \"Device 3b3f\"\n"
      "00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"Alder Lake-P GT2 [Iris Xe Graphics]\" -r0c\n"
      "01:00.0 \"3D controller\" \"NVIDIA Corporation\" \"GA107M [GeForce RTX 3050 Mobile]\" -ra1\n"
      "03:00.0 \"Display controller\" \"Advanced Micro Devices, Inc. [AMD/ATI]\" \"Navi 21\"\n"
      "04:00.0 \"VGA compatible controller\" \"Advanced Micro Devices, Inc. [AMD/ATI]\" \"Navi 31\"\n"
      "05:00.0 \"VGA compatible controller\" \"Broken\"\n");
  ASSERT_EQ(vistos.size(), 3u);
  EXPECT_EQ(vistos[0], (std::pair<std::string, std::string>{"intel corporation",
                                                           "Intel Corporation Alder Lake-P GT2 [Iris Xe Graphics]"}));
  EXPECT_EQ(vistos[1].first, "nvidia corporation");
  EXPECT_EQ(vistos[2].first, "advanced micro devices, inc. [amd/ati]");
  EXPECT_EQ(vistos[2].second, "Advanced Micro Devices, Inc. [AMD/ATI] Navi 31");
}

// ---- JSON ----

TEST(PerfilJson, KeysInOrderAndAbsentValuesLeftOut) {
  PerfilDoComputador p;
  p.ramTotal = 100;
  p.ramLivre = 50;
  p.cpu = "X";
  p.pastaAnalisada = "/home/u";
  GpuDetectada a;
  a.nome = "RTX";
  a.fabricante = FabricanteGpu::nvidia;
  a.vram = 8;
  a.vramLivre = 4;
  a.temperatura = 40;
  GpuDetectada b;
  b.nome = "Iris";
  b.fabricante = FabricanteGpu::intel;
  b.integrada = true;
  p.gpus = {a, b};
  EXPECT_EQ(p.toJson().dump(),
            R"({"sistema":"linux","arquitetura":"x64","ramTotal":100,"ramLivre":50,"cpu":"X","nucleosFisicos":1,)"
            R"("nucleosLogicos":1,"avx2":false,"avx512":false,"appleSilicon":false,"gpus":[)"
            R"({"nome":"RTX","fabricante":"nvidia","vram":8,"vramLivre":4,"integrada":false},)"
            R"({"nome":"Iris","fabricante":"intel","vram":0,"integrada":true}]})");
  p.discoLivre = 7;
  EXPECT_EQ(p.toJson().back(), 7);
  EXPECT_EQ(p.toJson().size(), 12u);
}

TEST(PerfilMelhorGpu, MostMemoryAmongDedicatedFirstOnTie) {
  PerfilDoComputador p;
  EXPECT_EQ(p.melhorGpu(), nullptr);
  auto gpu = [](const char* nome, std::int64_t vram, bool integrada) {
    GpuDetectada g;
    g.nome = nome;
    g.vram = vram;
    g.integrada = integrada;
    return g;
  };
  p.gpus = {gpu("shared", 64LL << 30, true), gpu("zero", 0, false), gpu("a", 8, false), gpu("b", 12, false),
            gpu("c", 12, false)};
  ASSERT_NE(p.melhorGpu(), nullptr);
  EXPECT_EQ(p.melhorGpu()->nome, "b");
}

// ---- the analyser with fixture files and commands ----

base::Tarefa<std::optional<std::string>> pronto(std::optional<std::string> s) { co_return s; }

struct Maquina {
  std::map<std::string, std::string> arquivos;
  std::map<std::string, std::string> saidas; // by command
  std::vector<std::vector<std::string>> chamadas;

  AnalisadorDoComputador analisador() {
    return AnalisadorDoComputador(
        [this](std::string comando, std::vector<std::string> argumentos) {
          std::vector<std::string> c{comando};
          c.insert(c.end(), argumentos.begin(), argumentos.end());
          chamadas.push_back(c);
          auto it = saidas.find(comando);
          return pronto(it == saidas.end() ? std::nullopt : std::optional<std::string>(it->second));
        },
        [this](const std::string& caminho) -> std::optional<std::string> {
          auto it = arquivos.find(caminho);
          if (it == arquivos.end()) return std::nullopt;
          return it->second;
        });
  }
  void placa(int n, const char* vendor, std::optional<std::int64_t> total = {}, std::int64_t usada = 0) {
    const std::string d = "/sys/class/drm/card" + std::to_string(n) + "/device/";
    arquivos[d + "vendor"] = std::string(vendor) + "\n";
    if (total) {
      arquivos[d + "mem_info_vram_total"] = std::to_string(*total) + "\n";
      arquivos[d + "mem_info_vram_used"] = std::to_string(usada) + "\n";
    }
  }
};

const char* kLspci = "01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" \"AD104 [GeForce RTX 4070]\"\n"
                     "02:00.0 \"VGA compatible controller\" \"Advanced Micro Devices, Inc. [AMD/ATI]\" \"Navi 21\"\n"
                     "03:00.0 \"Display controller\" \"Advanced Micro Devices, Inc. [AMD/ATI]\" \"Navi 31\"\n";

TEST(PerfilAnalisador, WholeLinuxProfileInCommandOrder) {
  Maquina m;
  m.arquivos["/proc/meminfo"] = "MemTotal: 32000000 kB\nMemAvailable: 20000000 kB\n";
  m.arquivos["/proc/cpuinfo"] = processadores(0, 2, 2, true, "flags : avx2\n");
  m.saidas["nvidia-smi"] = "NVIDIA GeForce RTX 4070, 12282, 12000, 38\n";
  m.saidas["lspci"] = kLspci;
  m.saidas["df"] = "Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/x 1000 100 900 10% /\n";
  m.saidas["uname"] = "aarch64\n";
  // card0 missing: card1 must still be found.
  m.placa(1, "0x10de");
  m.placa(2, "0x1002", 16LL << 30, 1LL << 30);
  m.placa(3, "0x1002");
  m.placa(9, "0x8086"); // past the eighth card
  const auto a = m.analisador();
  const PerfilDoComputador p = base::rodar(a.analisar("/modelos"));

  EXPECT_EQ(p.ramTotal, 32000000LL * 1024);
  EXPECT_EQ(p.ramLivre, 20000000LL * 1024);
  EXPECT_EQ(p.nucleosFisicos, 2);
  EXPECT_EQ(p.nucleosLogicos, 4);
  EXPECT_TRUE(p.avx2);
  EXPECT_EQ(p.cpu, "Example CPU 3000");
  EXPECT_EQ(p.arquitetura, "arm64");
  EXPECT_EQ(p.discoLivre, 900 * 1024);
  EXPECT_EQ(p.pastaAnalisada, "/modelos");
  // The NVIDIA card comes once, from nvidia-smi; both AMD cards take the last AMD lspci name.
  ASSERT_EQ(p.gpus.size(), 3u);
  EXPECT_EQ(p.gpus[0].nome, "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(p.gpus[0].temperatura, 38.0);
  EXPECT_EQ(p.gpus[1].nome, "Advanced Micro Devices, Inc. [AMD/ATI] Navi 31");
  EXPECT_EQ(p.gpus[1].vram, 16LL << 30);
  EXPECT_EQ(p.gpus[1].vramLivre, 15LL << 30);
  EXPECT_FALSE(p.gpus[1].integrada);
  EXPECT_EQ(p.gpus[2].nome, p.gpus[1].nome);
  EXPECT_EQ(p.gpus[2].vram, 0);
  EXPECT_FALSE(p.gpus[2].vramLivre);

  const std::vector<std::vector<std::string>> esperadas{
      {"nvidia-smi", "--query-gpu=name,memory.total,memory.free,temperature.gpu", "--format=csv,noheader,nounits"},
      {"lspci", "-mm"},
      {"df", "-Pk", "/modelos"},
      {"uname", "-m"}};
  EXPECT_EQ(m.chamadas, esperadas);
}

TEST(PerfilAnalisador, NothingAvailableGivesDefaultsAndNoDiskForAnEmptyFolder) {
  Maquina m;
  m.placa(0, "0x10de");
  m.placa(1, "0x8086");
  m.placa(2, "0x1234", 2LL << 30, 0);
  m.saidas["lspci"] = "00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"UHD Graphics 630\"\n";
  const auto a = m.analisador();
  const PerfilDoComputador p = base::rodar(a.analisar(""));
  EXPECT_EQ(p.ramTotal, 0);
  EXPECT_EQ(p.ramLivre, 0);
  EXPECT_EQ(p.cpu, "");
  EXPECT_EQ(p.nucleosFisicos, 1);
  EXPECT_EQ(p.nucleosLogicos, 1);
  EXPECT_EQ(p.arquitetura, "x64");
  EXPECT_FALSE(p.discoLivre);
  EXPECT_FALSE(p.toJson().contains("discoLivre"));
  // Without nvidia-smi the NVIDIA card comes from sysfs, named by maker when lspci has no line for it.
  ASSERT_EQ(p.gpus.size(), 3u);
  EXPECT_EQ(p.gpus[0].nome, "NVIDIA");
  EXPECT_EQ(p.gpus[0].fabricante, FabricanteGpu::nvidia);
  EXPECT_EQ(p.gpus[0].vram, 0);
  EXPECT_EQ(p.gpus[1].nome, "Intel Corporation UHD Graphics 630");
  EXPECT_TRUE(p.gpus[1].integrada);
  EXPECT_EQ(p.gpus[2].nome, "GPU");
  EXPECT_EQ(p.gpus[2].fabricante, FabricanteGpu::outra);
  EXPECT_FALSE(p.gpus[2].integrada);
  for (const auto& c : m.chamadas) EXPECT_NE(c[0], "df");
}

// ---- real child processes ----

class PerfilComandos : public ::testing::Test {
protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() /
             ("perfil-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta_);
    fs::create_directories(pasta_ / "bin");
  }
  void TearDown() override { fs::remove_all(pasta_); }

  void script(const std::string& nome, const std::string& corpo) {
    const auto c = (pasta_ / "bin" / nome).string();
    teste::escreverArquivo(c, "#!/bin/sh\n" + corpo);
    ::chmod(c.c_str(), 0755);
  }
  base::OpcoesDeProcesso soAPasta() const {
    base::OpcoesDeProcesso o;
    o.ambiente = {{"PATH", (pasta_ / "bin").string()}};
    return o;
  }
  std::optional<std::string> rodar(const std::string& comando, std::vector<std::string> args,
                                   std::chrono::milliseconds prazo = kPrazoDeComando) {
    return base::rodar(executarDeVerdade(comando, std::move(args), prazo, soAPasta()));
  }

  fs::path pasta_;
};

TEST_F(PerfilComandos, PresentAbsentFailingAndSilent) {
  script("nvidia-smi", "echo \"NVIDIA L4, 23034, 22000, 31\"\n");
  script("falha-falando", "echo parcial; exit 3\n");
  script("falha-calada", "exit 4\n");
  script("ok-calado", "exit 0\n");
  teste::LinhasDoLog log;

  const auto saida = rodar("nvidia-smi", {"--format=csv,noheader,nounits"});
  ASSERT_TRUE(saida);
  ASSERT_EQ(lerNvidiaSmi(*saida).size(), 1u);
  EXPECT_EQ(lerNvidiaSmi(*saida)[0].vram, 23034 * kMiB);

  EXPECT_EQ(rodar("falha-falando", {}), "parcial\n");
  EXPECT_EQ(rodar("falha-calada", {}), std::nullopt);
  EXPECT_EQ(rodar("ok-calado", {}), "");

  EXPECT_EQ(rodar("nao-instalado", {}), std::nullopt);
  EXPECT_TRUE(log.algumaContem("[ia-local] nao-instalado indisponível: ")) << testing::PrintToString(log.linhas());
}

TEST_F(PerfilComandos, HangingPastTheLimitIsKilled) {
  script("nvidia-smi", "echo metade\nexec /bin/sleep 30\n");
  teste::LinhasDoLog log;
  const auto antes = std::chrono::steady_clock::now();
  EXPECT_EQ(rodar("nvidia-smi", {}, 300ms), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 10s);
  EXPECT_TRUE(log.algumaContem("[ia-local] nvidia-smi indisponível: "));
}

TEST_F(PerfilComandos, ArgumentsReachTheProgramLiterally) {
  // A folder name with shell syntax must stay one argument and run nothing.
  script("eco", "for a in \"$@\"; do echo \"[$a]\"; done\n");
  const std::string marca = (pasta_ / "rodou").string();
  const std::string estranho = "a b; touch " + marca + " $(touch " + marca + ")";
  EXPECT_EQ(rodar("eco", {"-Pk", estranho}), "[-Pk]\n[" + estranho + "]\n");
  EXPECT_FALSE(fs::exists(marca));
}

TEST(PerfilReal, ThisComputerMeasuresSanely) {
  const auto pasta = fs::temp_directory_path().string();
  const auto a = AnalisadorDoComputador::deVerdade();
  const PerfilDoComputador p = base::rodar(a.analisar(pasta));
  EXPECT_GT(p.ramTotal, 0);
  EXPECT_GT(p.ramLivre, 0);
  EXPECT_LE(p.ramLivre, p.ramTotal);
  EXPECT_GE(p.nucleosFisicos, 1);
  EXPECT_GE(p.nucleosLogicos, p.nucleosFisicos);
  ASSERT_TRUE(p.discoLivre);
  EXPECT_GT(*p.discoLivre, 0);
  EXPECT_TRUE(p.arquitetura == "x64" || p.arquitetura == "arm64");
}

// ---- the shared analysis ----

TEST(PerfilAnalises, ConcurrentCallersShareOneRunAndTheEngineRequestIsKept) {
  int unames = 0;
  bool liberar = false;
  auto executar = [&](std::string comando, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> {
    if (comando == "uname") ++unames;
    return [](std::string c, bool* liberar) -> base::Tarefa<std::optional<std::string>> {
      if (c == "uname")
        while (!*liberar) co_await base::esperar(5ms);
      co_return std::nullopt;
    }(comando, &liberar);
  };
  AnalisadorDoComputador analisador(executar, [](const std::string&) { return std::optional<std::string>(); });

  fs::path raiz = fs::temp_directory_path() / ("perfil-analises-" + std::to_string(::getpid()));
  fs::create_directories(raiz);
  auto pedido = std::make_shared<int>(1);
  std::shared_ptr<const void> ligado = pedido;
  AnalisesDoComputador analises(analisador, {[&] { return (raiz / "nao" / "existe").string(); }, [&] { return ligado; }});
  std::vector<bool> vistos;
  analises.adicionarOuvinte([&] { vistos.push_back(analises.analisando()); });

  std::vector<PerfilDoComputador> perfis;
  auto chamar = [&]() -> base::Tarefa<void> {
    auto t = analises.analisar();
    perfis.push_back(co_await std::move(t));
  };
  base::disparar(chamar(), "primeira");
  base::disparar(chamar(), "segunda");
  ASSERT_TRUE(teste::esperarAte([&] { return unames == 1; }));
  EXPECT_TRUE(analises.analisando());
  liberar = true;
  ASSERT_TRUE(teste::esperarAte([&] { return perfis.size() == 2; }));
  EXPECT_EQ(unames, 1);
  EXPECT_EQ(vistos, (std::vector<bool>{true, false}));
  EXPECT_FALSE(analises.analisando());
  ASSERT_TRUE(analises.perfil());
  // Measured on the nearest folder that exists.
  EXPECT_EQ(analises.perfil()->pastaAnalisada, raiz.string());
  EXPECT_EQ(analises.pedidoNaAnalise(), ligado);

  // An engine restarted meanwhile is another request: its memory was not in use while measuring.
  liberar = false;
  base::disparar(chamar(), "terceira");
  ASSERT_TRUE(teste::esperarAte([&] { return unames == 2; }));
  ligado = std::make_shared<int>(2);
  liberar = true;
  ASSERT_TRUE(teste::esperarAte([&] { return perfis.size() == 3; }));
  EXPECT_EQ(analises.pedidoNaAnalise(), nullptr);
  fs::remove_all(raiz);
}

TEST(PerfilAnalises, AFailureReachesEveryCallerAndTheNextCallStartsAfresh) {
  int chamadas = 0;
  auto executar = [&](std::string, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> {
    if (++chamadas == 1) throw std::runtime_error("quebrou");
    return pronto(std::nullopt);
  };
  AnalisadorDoComputador analisador(executar, [](const std::string&) { return std::optional<std::string>(); });
  AnalisesDoComputador analises(analisador, {});
  EXPECT_THROW(base::rodar(analises.analisar()), std::runtime_error);
  EXPECT_FALSE(analises.analisando());
  EXPECT_FALSE(analises.perfil());
  const auto p = base::rodar(analises.analisar());
  EXPECT_EQ(p.pastaAnalisada, "");
  EXPECT_TRUE(analises.perfil());
}

} // namespace perfil_teste
