// Sandboxed runs: the exact systemd-run line, and the probe on both paths —
// a user manager that answers, and none (as on CI), where the task falls
// back to being watched.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/tarefas/isolamento_tarefa.hpp"
#include "tests/core/isolamento_git/apoio_das_areas.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi::isolamento_tarefa;

TEST(SandboxDaTarefa, ALinhaDoSystemdRun) {
  PedidoSystemdRun p{.cpuPercentual = 50,
                     .script = "/t/zerezi-task-7/run.sh",
                     .memoriaMb = 512,
                     .nice = 25,
                     .pastaDeTrabalho = "/home/p/proj",
                     .nucleos = 8,
                     .processosPorTarefa = 8,
                     .rede = PoliticaRedeMissao::semRede,
                     .unidade = "zerezi-task-7"};
  EXPECT_EQ(argumentosSystemdRun(p),
            (std::vector<std::string>{"--user", "--quiet", "--wait", "--collect", "--unit=zerezi-task-7",
                                      "--working-directory=/home/p/proj", "--property=MemoryMax=512M",
                                      "--property=TasksMax=128", "--property=Nice=19", "--property=CPUQuota=400%",
                                      "--property=IPAddressDeny=any", "/bin/sh", "/t/zerezi-task-7/run.sh"}));
  p.cpuPercentual = 100;
  p.nice = -3;
  p.rede = PoliticaRedeMissao::conformePermissoes;
  const auto r = argumentosSystemdRun(p);
  EXPECT_EQ(r[8], "--property=Nice=0");
  EXPECT_EQ(r[9], "/bin/sh") << "no quota at 100 %, no network block";

  struct Caso {
    int cpu, nucleos, quota;
  };
  for (const auto& c : std::vector<Caso>{{100, 8, 0}, {150, 4, 0}, {50, 8, 400}, {0, 4, 4}, {-5, 2, 2}, {30, 0, 30}}) {
    SCOPED_TRACE(std::to_string(c.cpu) + "% em " + std::to_string(c.nucleos));
    EXPECT_EQ(cpuQuotaSystemd(c.cpu, c.nucleos), c.quota);
  }
  for (const auto& [processos, limite] : std::vector<std::pair<int, int>>{{1, 64}, {8, 128}, {256, 4096}, {999, 4096}})
    EXPECT_EQ(limiteThreadsSystemd(processos), limite);
}

// A stand-in systemd-run first on PATH, recording its arguments.
class SondaDoSandbox : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* r = g_dir_make_tmp("sonda-XXXXXX", nullptr);
    pasta = r;
    g_free(r);
    caminhoAntigo = g_getenv("PATH") ? g_getenv("PATH") : "";
  }
  void TearDown() override {
    g_setenv("PATH", caminhoAntigo.c_str(), TRUE);
    fs::remove_all(pasta);
  }
  void programa(int saida) {
    teste_areas::escrever(pasta + "/systemd-run",
                          "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + pasta + "/args'\nexit " + std::to_string(saida) + "\n");
    fs::permissions(pasta + "/systemd-run", fs::perms::owner_all);
    g_setenv("PATH", (pasta + ":" + caminhoAntigo).c_str(), TRUE);
  }
  std::string pasta, caminhoAntigo;
};

TEST_F(SondaDoSandbox, SemGerenteDoUsuarioATarefaEMonitorada) {
  for (const bool semPrograma : {true, false}) {
    SCOPED_TRACE(semPrograma ? "sem systemd-run" : "systemd-run recusa");
    if (semPrograma) {
      g_setenv("PATH", pasta.c_str(), TRUE);
    } else {
      programa(1);
    }
    const auto d = base::rodar(diagnosticarIsolamentoLocal());
    EXPECT_FALSE(d.disponivel);
    EXPECT_EQ(d.nivel, NivelIsolamentoTarefa::monitorado);
    EXPECT_EQ(d.mecanismo, "monitor Zerezi");
    EXPECT_EQ(d.diagnostico, "A sessão systemd do usuário não está disponível; CPU e memória serão monitoradas de "
                             "forma reativa.");
  }
}

TEST_F(SondaDoSandbox, ASondaPedeUmaUnidadeTransitoriaComOBloqueioDeRede) {
  programa(0);
  const auto d = base::rodar(diagnosticarIsolamentoLocal(PoliticaRedeMissao::semRede));
  EXPECT_TRUE(d.disponivel);
  EXPECT_EQ(d.nivel, NivelIsolamentoTarefa::forte);
  EXPECT_EQ(d.mecanismo, "systemd/cgroup");
  const std::string args = teste_areas::ler(pasta + "/args");
  EXPECT_TRUE(args.starts_with("--user\n--quiet\n--wait\n--collect\n--unit=zerezi-probe-")) << args;
  EXPECT_TRUE(args.ends_with("--property=MemoryMax=64M\n--property=TasksMax=4\n--property=IPAddressDeny=any\n/bin/true\n"))
      << args;
}

TEST(SandboxReal, ComGerenteDoUsuarioAUnidadeRodaDeVerdade) {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime || !fs::exists(std::string(runtime) + "/systemd/private"))
    GTEST_SKIP() << "no systemd user manager here";
  const auto d = base::rodar(diagnosticarIsolamentoLocal());
  EXPECT_EQ(d.nivel, NivelIsolamentoTarefa::forte) << d.diagnostico;
}

} // namespace
