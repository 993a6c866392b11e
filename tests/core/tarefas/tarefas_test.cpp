// Background command tasks with real process trees: the task record and its
// files, the wrapper that publishes the exit status, watching, ceilings,
// pausing, resuming and stopping every process, and what a restart finds.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "base/vigia_de_travamento.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/locale_com_virgula.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- the record ----

TEST(RegistroDaTarefa, AnObjectWithOnlyAnIdReadsAsTheDefaults) {
  const Tarefa t = Tarefa::fromJson(nlohmann::json{{"id", "t1"}});
  EXPECT_FALSE(t.agente);
  EXPECT_EQ(t.estado, EstadoTarefa::parada);
  EXPECT_EQ(t.criadaEm, 0);
  EXPECT_EQ(t.politicaRede, "permissoes");
  EXPECT_EQ(t.nivelIsolamento, "monitorado");
  EXPECT_EQ(t.mecanismoIsolamento, "monitor Zerezi");
  EXPECT_FALSE(t.ferramentasPermitidas);
  EXPECT_TRUE(t.permissoesHerdadas.empty());
}

TEST(RegistroDaTarefa, OptionalKeysAreWrittenOnlyWhenSetAndNullsStay) {
  Tarefa t;
  t.id = "t1";
  const auto j = t.toJson();
  for (const char* ausente :
       {"limites_admitidos", "nice_solicitado", "area_paralela", "perfil_agente", "ferramentas_herdadas",
        "aguardando_vaga", "saida"})
    EXPECT_FALSE(j.contains(ausente)) << ausente;
  for (const char* nulo : {"codigo_saida", "fim", "pid"}) EXPECT_TRUE(j.at(nulo).is_null()) << nulo;

  // A worker always writes its output; an empty event detail is left out
  // and reads back as "".
  t.agente = true;
  t.aguardandoVaga = true;
  t.eventos.push_back({"pausa", "Trabalho pausado", "", 5});
  const auto w = t.toJson();
  EXPECT_EQ(w.at("saida"), "");
  EXPECT_EQ(w.at("aguardando_vaga"), true);
  EXPECT_FALSE(w.at("eventos")[0].contains("detalhe"));
  EXPECT_EQ(Tarefa::fromJson(nlohmann::json::parse(w.dump())).eventos[0].detalhe, "");

  // Every field survives a round trip.
  Tarefa cheia = t;
  cheia.codigoSaida = 3;
  cheia.fim = 99;
  cheia.pidOs = 1234;
  cheia.limitesAdmitidos = LimitesTarefaLonga{1, 2, 3, 512, 5, 6, 10};
  cheia.niceSolicitado = 12;
  cheia.ferramentasPermitidas = std::vector<std::string>{"ler_arquivo"};
  cheia.permissoesHerdadas = {{"terminal_local", "permitir"}};
  const Tarefa lida = Tarefa::fromJson(nlohmann::json::parse(cheia.toJson().dump()));
  EXPECT_EQ(lida.toJson(), cheia.toJson());
}

TEST(RegistroDaTarefa, ValuesAreReadByTheirRules) {
  struct Caso {
    nlohmann::json nice;
    std::optional<int> esperado;
  } casos[] = {{9, std::nullopt}, {20, std::nullopt}, {"10", std::nullopt}, {10, 10}, {19, 19}};
  for (const auto& c : casos)
    EXPECT_EQ(Tarefa::fromJson({{"id", "t"}, {"nice_solicitado", c.nice}}).niceSolicitado, c.esperado) << c.nice;

  // A number of the wrong type makes the file unreadable; an owner of the
  // wrong type is just no owner.
  for (const char* campo : {"inicio", "fim", "pid", "codigo_saida", "orcamento_tokens"})
    EXPECT_THROW(Tarefa::fromJson({{"id", "t"}, {campo, "x"}}), std::invalid_argument) << campo;
  EXPECT_THROW(Tarefa::fromJson({{"id", "t"}, {"eventos", "x"}}), std::invalid_argument);
  EXPECT_EQ(Tarefa::fromJson({{"id", "t"}, {"dono_local", 5}}).dono, "");

  // A parallel area is kept only whole and with safe references.
  nlohmann::json area = {{"id", "a"},           {"origem", "/r"},
                         {"caminho", "/w"},     {"branch", "zerezi/x-1"},
                         {"branch_base", "main"}, {"commit_base", std::string(40, 'a')}};
  EXPECT_FALSE(Tarefa::fromJson({{"id", "t"}, {"area_paralela", area}}).areaParalela.empty());
  area["branch"] = "-x";
  EXPECT_TRUE(Tarefa::fromJson({{"id", "t"}, {"area_paralela", area}}).areaParalela.empty());
}

TEST(RegistroDaTarefa, TheOutputBufferKeepsTheNewest60000Characters) {
  Tarefa t;
  t._escrever(std::string(60000, 'a'));
  EXPECT_EQ(t.saida, std::string(60000, 'a'));
  EXPECT_TRUE(t.ultimaSaida);
  t._escrever("b");
  EXPECT_EQ(t.saida, "[... início cortado ...]\n" + std::string(59999, 'a') + "b");
  // A second cut does not count the marker as content.
  t._escrever("c");
  EXPECT_EQ(t.saida, "[... início cortado ...]\n" + std::string(59998, 'a') + "bc");
}

// ---- pure pieces ----

TEST(ArvoreDeProcessos, ListingsAreWalkedChildrenFirstEachPidOnce) {
  // A shell with two children and a grandchild; junk lines and a pid listed
  // twice.
  const std::string ps = "  10 1\n 11 10\n12 10\r\n13 11\nabc 10\n0 10\n13 11\n99 98\n";
  EXPECT_EQ(tarefas::pidsParaEncerrar(ps, 10), (std::vector<long long>{13, 11, 12, 10}));
  EXPECT_EQ(tarefas::pidsParaEncerrar("", 7), (std::vector<long long>{7}));
  EXPECT_EQ(tarefas::processosArvoreUnix(ps, 10), 4);

  // 512 MB trips at one kilobyte more, not at exactly 512 MB.
  EXPECT_EQ(tarefas::memoriaArvoreUnixBytes("10 1 524288\n", 10), 512LL * 1048576);
  EXPECT_EQ(tarefas::memoriaArvoreUnixBytes("10 1 524288\n11 10 1\n12 10 -5\n", 10), 512LL * 1048576 + 1024);

  // Percent of one processor, a decimal comma, shared by 4 processors.
  EXPECT_DOUBLE_EQ(tarefas::cpuArvorePercentual("10 1 12,5\n11 10 137.5\n", 10, 4), 37.5);
  EXPECT_DOUBLE_EQ(tarefas::cpuArvorePercentual("10 1 900\n", 10, 4), 100.0);
}

// ps writes the share with the locale's separator; either reads the same
// while the process itself writes numbers with a comma.
TEST(ArvoreDeProcessos, TheProcessorShareReadsUnderALocaleThatWritesAComma) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  struct Caso {
    const char* listagem;
    int processadores;
    double esperado;
  } casos[] = {
      {"10 1 12,5\n11 10 137.5\n", 4, 37.5}, {"10 1 0.5\n", 1, 0.5},     {"10 1 3,25\n", 1, 3.25},
      {"10 1 50.5\n11 10 x\n", 1, 50.5},    {"10 1 -7.5\n11 10 2.5\n", 1, 2.5}, {"10 1 900\n", 4, 100.0},
      {"10 1 1.2.3\n", 1, 0.0},
  };
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(tarefas::cpuArvorePercentual(c.listagem, 10, c.processadores), c.esperado) << c.listagem;
}

TEST(ArvoreDeProcessos, TheUnitLineFollowsTheLimits) {
  const LimitesTarefaLonga l{.simultaneas = 1, .processosLocais = 1, .processosPorTarefa = 16, .memoriaMb = 512,
                             .cpuPercentual = 50, .reservaDiscoMb = 1, .nice = 25};
  const auto a = isolamento_tarefa::argumentosSystemdRun(tarefas::pedidoSystemdRun("t1", "/w", l, true, "/r/run.sh", 4));
  EXPECT_EQ(a, (std::vector<std::string>{"--user", "--quiet", "--wait", "--collect", "--unit=zerezi-task-t1",
                                          "--working-directory=/w", "--property=MemoryMax=512M",
                                          "--property=TasksMax=256", "--property=Nice=19",
                                          "--property=CPUQuota=200%", "--property=IPAddressDeny=any", "/bin/sh",
                                          "/r/run.sh"}));
  EXPECT_EQ(isolamento_tarefa::cpuQuotaSystemd(100, 4), 0);
  // The network stays open unless the task's policy blocks it.
  const auto aberta = isolamento_tarefa::argumentosSystemdRun(tarefas::pedidoSystemdRun("t1", "/w", l, false, "/r/run.sh", 4));
  EXPECT_EQ(std::count(aberta.begin(), aberta.end(), "--property=IPAddressDeny=any"), 0);
}

TEST(ArvoreDeProcessos, TheWrapperPublishesTheStatusEvenThroughAQuoteInThePath) {
  char* d = g_dir_make_tmp("run-XXXXXX", nullptr);
  const fs::path pasta = fs::path(d) / "it's here";
  g_free(d);
  fs::create_directories(pasta);
  std::ofstream(pasta / "command.sh") << "echo saiu; echo erro >&2; exit 7";
  std::ofstream(pasta / "run.sh") << tarefas::scriptRunSh((pasta / "command.sh").string(),
                                                          (pasta / "output.log").string(),
                                                          (pasta / "exit.code").string());
  auto rodar = base::executarProcesso({"/bin/sh", (pasta / "run.sh").string()});
  EXPECT_EQ(base::rodar(std::move(rodar)).status, 7);
  std::ifstream codigo(pasta / "exit.code"), saida(pasta / "output.log");
  std::stringstream c, s;
  c << codigo.rdbuf();
  s << saida.rdbuf();
  EXPECT_EQ(c.str(), "7\n");
  EXPECT_EQ(s.str(), "saiu\nerro\n");
  EXPECT_FALSE(fs::exists(pasta / "exit.code.tmp"));
}

TEST(ArvoreDeProcessos, TheDeadlineRunnerAnswersTheRunOrNothingPastItsDeadline) {
  using namespace std::chrono_literals;
  auto saiu = base::rodar(tarefas::_executarProcessoComPrazo("sh", {"-c", "echo fora; echo erro >&2; exit 3"}, 5s));
  ASSERT_TRUE(saiu);
  EXPECT_EQ(saiu->codigo, 3);
  EXPECT_EQ(saiu->saida, "fora\n");
  EXPECT_EQ(saiu->erro, "erro\n");
  EXPECT_FALSE(base::rodar(tarefas::_executarProcessoComPrazo("sleep", {"30"}, 200ms)));
  EXPECT_ANY_THROW(base::rodar(tarefas::_executarProcessoComPrazo("/nao/existe", {}, 1s)));
}

// ---- real tasks ----

class TarefasDeComando : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    base::rodar(p().aplicar(Politica::acessoCompleto));
    char* d = g_dir_make_tmp("tarefas-XXXXXX", nullptr);
    raiz = d;
    g_free(d);
    Tarefas::instance().definirRaizParaTestes(raiz);
    Tarefas::instance().intervaloDoMonitor = 100ms;
  }
  void TearDown() override {
    for (const auto& t : Tarefas::instance().lista)
      if (t.ativa() || t.estado == EstadoTarefa::pausada) base::rodar(Tarefas::instance().parar(t.id));
    ComPermissoes::TearDown();
  }

  static Tarefa iniciar(const std::string& comando) {
    return base::rodar(Tarefas::instance().iniciar(comando, "", "", {.pasta = std::nullopt, .porIA = false}));
  }
  static const Tarefa& agora(const std::string& id) { return *Tarefas::instance().porId(id); }
  static void ateTerminar(const std::string& id) {
    base::rodar([](std::string id) -> base::Tarefa<void> {
      for (int i = 0; i < 500; ++i) {
        const Tarefa* t = Tarefas::instance().porId(id);
        if (!t || (t->estado != EstadoTarefa::rodando && t->estado != EstadoTarefa::pausada)) co_return;
        co_await base::esperar(20ms);
      }
    }(id));
  }
  static void esperar(std::chrono::milliseconds d) {
    base::rodar([](std::chrono::milliseconds d) -> base::Tarefa<void> { co_await base::esperar(d); }(d));
  }
  static void ateExistir(const fs::path& arquivo) {
    for (int i = 0; i < 250 && !fs::exists(arquivo); ++i) esperar(20ms);
  }
  static std::vector<long long> pidsDe(const fs::path& arquivo) {
    std::vector<long long> r;
    std::ifstream f(arquivo);
    for (long long p; f >> p;) r.push_back(p);
    return r;
  }
  // The process's state letter in /proc, ' ' once gone (a zombie counts as gone).
  static char estadoDe(long long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fecha = linha.rfind(')');
    if (fecha == std::string::npos || fecha + 2 >= linha.size()) return ' ';
    const char c = linha[fecha + 2];
    return c == 'Z' || c == 'X' ? ' ' : c;
  }
  static int modo(const fs::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s.st_mode & 0777;
  }

  std::string raiz;
};

TEST_F(TarefasDeComando, ACommandEndsWithItsExitCodeAndItsFilesArePrivate) {
  const Tarefa t = iniciar("echo um; echo dois >&2; exit 3");
  EXPECT_EQ(t.id.size(), 37u);
  EXPECT_EQ(t.id[0], 't');
  EXPECT_EQ(t.titulo, "echo um; echo dois >&2; exit 3");
  ateTerminar(t.id);
  const Tarefa& fim = agora(t.id);
  EXPECT_EQ(fim.estado, EstadoTarefa::falhou);
  EXPECT_EQ(fim.codigoSaida, 3);
  EXPECT_TRUE(fim.fim);
  EXPECT_EQ(fim.saida, "um\ndois\n");

  const fs::path tarefas = fs::path(raiz) / "tasks";
  EXPECT_EQ(modo(tarefas), 0700);
  EXPECT_EQ(modo(tarefas / t.id), 0700);
  for (const char* arquivo : {"command.sh", "run.sh", "output.log"}) EXPECT_EQ(modo(tarefas / t.id / arquivo), 0600);
  base::rodar(Tarefas::instance()._persistir());
  EXPECT_EQ(modo(tarefas / "commands.json"), 0600);
  std::ifstream f(tarefas / "commands.json");
  const auto j = nlohmann::json::parse(f);
  EXPECT_EQ(j.at("versao"), 1);
  bool achou = false;
  for (const auto& e : j.at("tarefas"))
    if (e.at("id") == t.id) {
      achou = true;
      EXPECT_EQ(e.at("codigo_saida"), 3);
      EXPECT_EQ(e.at("estado"), "falhou");
      EXPECT_FALSE(e.contains("saida")) << "a command's output lives in its log";
    }
  EXPECT_TRUE(achou);

  const Tarefa bem = iniciar("true");
  ateTerminar(bem.id);
  EXPECT_EQ(agora(bem.id).estado, EstadoTarefa::terminou);
  EXPECT_EQ(agora(bem.id).codigoSaida, 0);
}

TEST_F(TarefasDeComando, PausingFreezesTheWholeTreeAndStoppingLeavesNoProcess) {
  const fs::path pids = fs::path(raiz) / "pids";
  const Tarefa t = iniciar("sh -c 'sleep 60 & echo $! >> " + pids.string() + "; wait' & echo $! >> " +
                           pids.string() + "; sleep 60 & echo $! >> " + pids.string() + "; wait");
  ateExistir(pids);
  esperar(300ms);
  std::vector<long long> todos = pidsDe(pids);
  ASSERT_TRUE(agora(t.id).pidOs);
  todos.push_back(*agora(t.id).pidOs);
  ASSERT_GE(todos.size(), 4u);

  ASSERT_TRUE(base::rodar(Tarefas::instance().pausar(t.id)));
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::pausada);
  for (long long p : todos) EXPECT_EQ(estadoDe(p), 'T') << p;
  EXPECT_EQ(agora(t.id).eventos.back().tipo, "pausa");

  ASSERT_TRUE(base::rodar(Tarefas::instance().retomar(t.id)));
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::rodando);
  for (long long p : todos) EXPECT_NE(estadoDe(p), 'T') << p;

  ASSERT_TRUE(base::rodar(Tarefas::instance().pausar(t.id)));
  // A frozen tree is stopped too.
  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(t.id)));
  esperar(300ms);
  for (long long p : todos) EXPECT_EQ(estadoDe(p), ' ') << p;
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::parada);
  EXPECT_TRUE(agora(t.id).saida.ends_with("\n[parada por você]\n"));
  EXPECT_FALSE(base::rodar(Tarefas::instance().pausar(t.id))) << "an ended task cannot be paused";
}

TEST_F(TarefasDeComando, ATreePastItsProcessCeilingIsInterrupted) {
  const fs::path pids = fs::path(raiz) / "pids";
  const Tarefa t = iniciar("for i in 1 2 3 4 5; do sleep 60 & echo $! >> " + pids.string() + "; done; wait");
  for (auto& x : Tarefas::instance().lista)
    if (x.id == t.id) x.limitesAdmitidos->processosPorTarefa = 3;
  ateExistir(pids);
  ateTerminar(t.id);
  const Tarefa& fim = agora(t.id);
  EXPECT_EQ(fim.estado, EstadoTarefa::falhou);
  EXPECT_FALSE(fim.codigoSaida);
  EXPECT_TRUE(fim.saida.ends_with("\nTarefa interrompida porque a árvore abriu mais processos que o limite configurado. "
                                  "Ajuste o limite ou retome pelo último checkpoint seguro.\n"))
      << fim.saida;
  esperar(300ms);
  for (long long p : pidsDe(pids)) EXPECT_EQ(estadoDe(p), ' ') << p;
}

TEST_F(TarefasDeComando, AStallPausesTheRunningTasksUnderTheFocusProfileOnce) {
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::recomendado));
  // Nothing running: nothing changes.
  base::rodar(Tarefas::instance().protegerPcPorTravamento());
  EXPECT_EQ(Store::instance().perfilTarefaLonga(), PerfilTarefaLonga::recomendado);

  const Tarefa t = iniciar("sleep 60");
  ateExistir(agora(t.id).saidaArquivo);
  // A stall of the window reported twice at once protects once.
  VigiaDeTravamento vigia;
  int protecoes = 0;
  vigia.aoTravar = [&](std::chrono::milliseconds) {
    ++protecoes;
    base::disparar(Tarefas::instance().protegerPcPorTravamento(), "proteger");
  };
  vigia.tique(1000);
  vigia.tique(1000 + 250 + 1900);  // 1.9 s away: not a freeze
  EXPECT_EQ(protecoes, 0);
  vigia.tique(1000 + 250 + 1900 + 250 + 2500);
  vigia.tique(1000 + 250 + 1900 + 250 + 2500 + 250 + 2600);
  EXPECT_EQ(protecoes, 2);
  for (int i = 0; i < 200 && agora(t.id).estado != EstadoTarefa::pausada; ++i) esperar(20ms);
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::pausada);
  EXPECT_EQ(estadoDe(*agora(t.id).pidOs), 'T');
  EXPECT_EQ(Store::instance().perfilTarefaLonga(), PerfilTarefaLonga::foco);
  EXPECT_EQ(Store::instance().avisoProtecaoTarefaLonga(), "Modo foco ativado para proteger este computador.");
  int pausas = 0;
  for (const auto& e : agora(t.id).eventos) pausas += e.tipo == "pausa";
  EXPECT_EQ(pausas, 1);
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::recomendado));
}

TEST_F(TarefasDeComando, UnderTheFocusProfileAFullScreenWindowPausesARunningTask) {
  auto& recursos = RecursosTarefaLonga::instance();
  bool cheia = false;
  recursos.janelaEmTelaCheia = [&] { return cheia; };
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::foco));
  // The watch measures each task once at its start and then every 10 s.
  const Tarefa t = iniciar("sleep 60");
  ateExistir(agora(t.id).saidaArquivo);
  esperar(1500ms);
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::rodando) << "nothing full screen";
  // The focus profile runs one task at a time.
  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(t.id)));
  cheia = true;
  const Tarefa u = iniciar("sleep 60");
  for (int i = 0; i < 200 && agora(u.id).estado != EstadoTarefa::pausada; ++i) esperar(20ms);
  EXPECT_EQ(agora(u.id).estado, EstadoTarefa::pausada);
  EXPECT_EQ(estadoDe(*agora(u.id).pidOs), 'T');
  recursos.janelaEmTelaCheia = nullptr;
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::recomendado));
}

TEST_F(TarefasDeComando, AChosenProfileLeavesRunningOnlyWhatItsLimitsAllow) {
  auto& tarefas = Tarefas::instance();
  base::rodar(Store::instance().setMaxProcessosLocaisTarefaLonga(3));
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(iniciar("sleep 60").id);
  base::rodar(Store::instance().setMaxProcessosLocaisTarefaLonga(1));
  EXPECT_EQ(base::rodar(tarefas.aplicarPerfilAoTrabalhoAtual()), 2);
  // The newest is paused first, so it is the first to run again.
  EXPECT_EQ(agora(ids[2]).estado, EstadoTarefa::rodando);
  EXPECT_EQ(agora(ids[1]).estado, EstadoTarefa::pausada);
  EXPECT_EQ(agora(ids[0]).estado, EstadoTarefa::pausada);
  EXPECT_EQ(estadoDe(*agora(ids[0]).pidOs), 'T');
  EXPECT_FALSE(tarefas.aplicandoPerfil);

  // While a profile is being applied nothing starts, and a second application gives 0 at once.
  tarefas.aplicandoPerfil = true;
  EXPECT_EQ(base::rodar(tarefas.aplicarPerfilAoTrabalhoAtual()), 0);
  EXPECT_EQ(agora(ids[2]).estado, EstadoTarefa::rodando);
  try {
    iniciar("true");
    ADD_FAILURE() << "started while the profile was applied";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "O perfil de recursos está sendo aplicado. Aguarde um instante.");
  }
  tarefas.aplicandoPerfil = false;
  for (const auto& id : ids) base::rodar(tarefas.parar(id));
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::recomendado));
}

TEST_F(TarefasDeComando, TwentyAtOnceRunUpToTheLocalLimitEachWithItsWholeOutput) {
  base::rodar(Store::instance().setMaxProcessosLocaisTarefaLonga(8));
  std::vector<std::string> ids;
  int recusadas = 0;
  // The tasks hold their places until all twenty were asked for, however
  // slowly a loaded machine admits them.
  const std::string portao = (fs::path(raiz) / "portao").string();
  for (int i = 0; i < 20; ++i) {
    try {
      ids.push_back(iniciar("seq 1 20000; while [ ! -e '" + portao + "' ]; do sleep 0.05; done; exit " +
                            std::to_string(i % 3))
                        .id);
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "Limite de processos locais atingido. Aguarde uma tarefa terminar ou aumente o limite "
                             "em Tarefas longas.");
      ++recusadas;
    }
  }
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_EQ(recusadas, 12);
  std::ofstream(portao) << "";
  for (const auto& id : ids) ateTerminar(id);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Tarefa& t = agora(ids[i]);
    EXPECT_EQ(t.codigoSaida, int(i % 3));
    EXPECT_TRUE(t.saida.ends_with("\n20000\n")) << i;
  }
}

TEST_F(TarefasDeComando, ARestartFindsTheTasksItLeft) {
  const fs::path tarefas = fs::path(raiz) / "tasks";
  fs::create_directories(tarefas / "t-fim");
  fs::create_directories(tarefas / "t-morta");
  std::ofstream(tarefas / "t-fim" / "exit.code") << "0\n";
  std::ofstream(tarefas / "t-fim" / "output.log") << "pronto\n";
  // A task whose process still lives is watched again; once it is gone with
  // no status published, the task ends as interrupted.
  GPid pid = 0;
  {
    gchar* argv[] = {const_cast<gchar*>("sleep"), const_cast<gchar*>("1"), nullptr};
    ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid, nullptr));
  }
  auto registro = [&](const std::string& id, std::optional<long long> p) {
    Tarefa t;
    t.id = id;
    t.titulo = id;
    t.estado = EstadoTarefa::rodando;
    t.dono = Store::instance().chaveDoDonoDasTarefas();
    t.pidOs = p;
    t.saidaArquivo = (tarefas / id / "output.log").string();
    t.estadoArquivo = (tarefas / id / "exit.code").string();
    return t.toJson();
  };
  const nlohmann::ordered_json arquivo = {
      {"versao", 1},
      {"tarefas", {registro("t-fim", std::nullopt), registro("t-morta", 999999999), registro("t-viva", pid)}}};
  std::ofstream(tarefas / "commands.json") << arquivo.dump();

  base::rodar(Tarefas::instance().carregarComandos());
  esperar(300ms);
  EXPECT_EQ(agora("t-fim").estado, EstadoTarefa::terminou);
  EXPECT_EQ(agora("t-fim").saida, "pronto\n");
  EXPECT_EQ(agora("t-morta").estado, EstadoTarefa::falhou);
  EXPECT_TRUE(agora("t-morta").saida.ends_with("[processo interrompido antes de gravar a saída final]\n"));
  EXPECT_EQ(agora("t-viva").estado, EstadoTarefa::rodando);
  int status = 0;
  waitpid(pid, &status, 0);
  g_spawn_close_pid(pid);
  ateTerminar("t-viva");
  EXPECT_EQ(agora("t-viva").estado, EstadoTarefa::falhou);
  EXPECT_TRUE(agora("t-viva").saida.ends_with("[processo interrompido antes de gravar a saída final]\n"));
}

TEST_F(TarefasDeComando, ALongLogShowsItsLast60000CharactersBehindTheMarker) {
  struct Caso {
    std::size_t tamanho;
    bool cortado;
  } casos[] = {{60000, false}, {70000, true}, {300000, true}};
  for (const auto& c : casos) {
    const Tarefa t = iniciar("head -c " + std::to_string(c.tamanho - 3) + " /dev/zero | tr '\\0' a; printf 'fim'");
    ateTerminar(t.id);
    const std::string& saida = agora(t.id).saida;
    if (c.cortado) {
      EXPECT_EQ(saida, "[... início cortado ...]\n" + std::string(59997, 'a') + "fim") << c.tamanho;
    } else {
      EXPECT_EQ(saida, std::string(c.tamanho - 3, 'a') + "fim") << c.tamanho;
    }
  }
}

TEST_F(TarefasDeComando, AnUnreadableFileIsCopiedAsideBeforeAnythingOverwritesIt) {
  const fs::path tarefas = fs::path(raiz) / "tasks";
  fs::create_directories(tarefas);
  std::ofstream(tarefas / "commands.json") << "{\"tarefas\": [{\"id\": \"t\", \"inicio\": \"ontem\"}]}";
  base::rodar(Tarefas::instance().carregarComandos());
  int copias = 0;
  for (const auto& e : fs::directory_iterator(tarefas))
    if (e.path().filename().string().starts_with("commands.json.corrupt-")) {
      ++copias;
      std::ifstream f(e.path());
      std::stringstream s;
      s << f.rdbuf();
      EXPECT_EQ(s.str(), "{\"tarefas\": [{\"id\": \"t\", \"inicio\": \"ontem\"}]}");
    }
  EXPECT_EQ(copias, 1);
  EXPECT_EQ(Tarefas::instance().porId("t"), nullptr);
}

} // namespace
} // namespace zerezi

namespace zerezi {
namespace {

// ---- parallel workers ----

class DespachoParalelo : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    char* d = g_dir_make_tmp("paralelas-XXXXXX", nullptr);
    Tarefas::instance().definirRaizParaTestes(d);
    g_free(d);
    Tarefas::instance().lista.clear();
    Tarefas::instance().executarTrabalhador = [this](Tarefa t) -> base::Tarefa<void> {
      iniciados.push_back(t.id);
      co_return;
    };
  }
  void TearDown() override {
    auto& t = Tarefas::instance();
    t.executarTrabalhador = nullptr;
    t.validarAreaParalela = nullptr;
    t.lista.clear();
    ComPermissoes::TearDown();
  }
  static std::string area(const std::string& id) {
    return nlohmann::json{{"id", id},           {"origem", "/r"},        {"caminho", "/w/" + id},
                          {"branch", "zerezi/x-" + id}, {"branch_base", "main"}, {"commit_base", std::string(40, 'a')}}
        .dump();
  }
  static Tarefa novo(const std::string& conversa, const std::string& id) {
    return base::rodar(Tarefas::instance().iniciarTrabalhadorParalelo(conversa, "faça", id, area(id)));
  }
  // A worker of someone, running, taking a slot.
  static void rodando(const std::string& id, const std::string& conversa, const std::string& dono) {
    Tarefa t;
    t.id = id;
    t.agente = true;
    t.estado = EstadoTarefa::rodando;
    t.conversaId = conversa;
    t.dono = dono;
    Tarefas::instance().lista.push_back(t);
  }
  static void esvaziar() {
    base::rodar([]() -> base::Tarefa<void> {
      for (int i = 0; i < 10; ++i) co_await base::esperar(std::chrono::milliseconds(10));
    }());
  }
  static const Tarefa& agora(const std::string& id) { return *Tarefas::instance().porId(id); }

  std::vector<std::string> iniciados;
};

TEST_F(DespachoParalelo, TheQueueStartsOldestFirstWithinTheSlotsAndHoldsBehindAFullConversation) {
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::personalizado));
  base::rodar(Store::instance().setMaxTarefasLongasSimultaneas(2));
  ASSERT_EQ(Tarefas::instance().limiteParalelas(), 2);
  // Another account's worker takes a slot; this account's one the other.
  rodando("outra", "c9", std::string(64, 'f'));
  const Tarefa a = novo("c1", "a1");
  esvaziar();
  EXPECT_EQ(iniciados, (std::vector<std::string>{"pa1"}));
  EXPECT_EQ(agora("pa1").estado, EstadoTarefa::rodando);
  EXPECT_FALSE(agora("pa1").aguardandoVaga);
  const Tarefa b = novo("c2", "b1");
  esvaziar();
  EXPECT_EQ(iniciados.size(), 1u) << "no slot left";
  EXPECT_EQ(agora("pb1").estado, EstadoTarefa::pausada);
  EXPECT_TRUE(agora("pb1").aguardandoVaga);
  // The end of a worker frees its slot and dispatches the queue.
  base::rodar(Tarefas::instance().concluirAgente("pa1", EstadoTarefa::terminou, "feito", "m1"));
  esvaziar();
  EXPECT_EQ(iniciados, (std::vector<std::string>{"pa1", "pb1"}));
  EXPECT_EQ(agora("pa1").modelo, "m1");
  EXPECT_EQ(agora("pa1").eventos.back().tipo, "conclusao");
}

TEST_F(DespachoParalelo, AnAreaThatFailsItsCheckPausesItsTaskOutOfTheQueue) {
  Tarefas::instance().validarAreaParalela = [](const Tarefa& t) -> base::Tarefa<void> {
    if (t.id == "pa1") throw std::runtime_error("a área saiu do branch");
    co_return;
  };
  novo("c1", "a1");
  esvaziar();
  EXPECT_TRUE(iniciados.empty());
  const Tarefa& t = agora("pa1");
  EXPECT_EQ(t.estado, EstadoTarefa::pausada);
  EXPECT_FALSE(t.aguardandoVaga);
  EXPECT_EQ(t.eventos.back().tipo, "pausa");
  EXPECT_EQ(t.eventos.back().detalhe, "a área saiu do branch");
  // Put back by the person, it is checked again.
  Tarefas::instance().validarAreaParalela = nullptr;
  EXPECT_TRUE(base::rodar(Tarefas::instance().enfileirarParalela("pa1")));
  esvaziar();
  EXPECT_EQ(iniciados, (std::vector<std::string>{"pa1"}));
}

// With the check the application installs, a real area starts and one whose
// worktree left its branch waits for the person with the reason.
TEST_F(DespachoParalelo, TheRealAreaCheckLetsAnIntactAreaStartAndPausesAMovedOne) {
  char* d = g_dir_make_tmp("paralela-git-XXXXXX", nullptr);
  const std::string raiz = fs::canonical(d).string();
  g_free(d);
  const std::string projeto = raiz + "/projeto";
  fs::create_directories(projeto);
  for (const char* c : {"init -q -b main", "config user.email p@exemplo.com", "config user.name P"})
    teste::saidaDoGit(projeto, c);
  teste::escreverArquivo(projeto + "/a.txt", "um\n");
  teste::saidaDoGit(projeto, "add -A");
  teste::saidaDoGit(projeto, "commit -q -m inicial");
  const AreaGitParalela intacta = base::rodar(GitParalelo().criar({}, "Intacta", projeto, raiz + "/areas"));
  const AreaGitParalela movida = base::rodar(GitParalelo().criar({}, "Movida", projeto, raiz + "/areas"));
  teste::saidaDoGit(movida.caminho, "checkout -q -b desvio");
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::personalizado));
  base::rodar(Store::instance().setMaxTarefasLongasSimultaneas(2));
  Tarefas::instance().validarAreaParalela = [](const Tarefa& t) {
    return GitParalelo().validarGravada(t.areaParalela);
  };
  base::rodar(Tarefas::instance().iniciarTrabalhadorParalelo("c1", "faça", "Intacta", intacta.toJson().dump()));
  ASSERT_TRUE(teste::esperarAte([&] { return !iniciados.empty(); }, std::chrono::seconds(30)));
  base::rodar(Tarefas::instance().iniciarTrabalhadorParalelo("c2", "faça", "Movida", movida.toJson().dump()));
  ASSERT_TRUE(teste::esperarAte([&] { return !agora("p" + movida.id).aguardandoVaga; }, std::chrono::seconds(30)));
  EXPECT_EQ(iniciados, (std::vector<std::string>{"p" + intacta.id}));
  const Tarefa& t = agora("p" + movida.id);
  EXPECT_EQ(t.estado, EstadoTarefa::pausada);
  EXPECT_EQ(t.eventos.back().detalhe, "A área da tarefa mudou. Confira a branch e o repositório.");
  fs::remove_all(raiz);
}

TEST_F(DespachoParalelo, ALateEndNeverOverridesAStop) {
  novo("c1", "a1");
  esvaziar();
  for (auto& x : Tarefas::instance().lista)
    if (x.id == "pa1") x.estado = EstadoTarefa::parada;
  base::rodar(Tarefas::instance().concluirAgente("pa1", EstadoTarefa::terminou, "tarde"));
  EXPECT_EQ(agora("pa1").estado, EstadoTarefa::parada);
  EXPECT_EQ(agora("pa1").saida, "");
  base::rodar(Tarefas::instance().concluirAgente("pa1", EstadoTarefa::parada, "cancelado"));
  EXPECT_EQ(agora("pa1").eventos.back().rotulo, "Trabalho cancelado");
}

} // namespace
} // namespace zerezi
