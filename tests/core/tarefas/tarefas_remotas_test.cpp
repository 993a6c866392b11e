// Command tasks on an SSH host: the setup script's text, the check's answer,
// and real tasks on an OpenSSH server of the test's own on loopback (its
// sessions run as this user, so their processes are visible here by pid).
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/missoes/hardware_tarefa_longa.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/tarefas/tarefas_remotas_fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- the texts sent to the host ----

TEST(ScriptRemotoDaTarefa, TheCommandTravelsAsBase64AndTheFolderAsOneQuotedWord) {
  const std::string comando = "echo \"$(whoami)\" 'a'\"'\"'b'\n`date`; exit 3";
  LimitesTarefaLonga l;
  l.nice = 12;
  const std::string s = tarefas::scriptPreparoRemoto("t-1", comando, "/srv/o d'ela", l, false, false);
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(comando.data()), comando.size());
  EXPECT_NE(s.find(std::string("printf '%s' '") + b64 + "' | base64 -d > \"$dir/command.sh\""), std::string::npos);
  g_free(b64);
  EXPECT_EQ(s.find("whoami"), std::string::npos) << "the command never appears as shell text";
  EXPECT_NE(s.find("{ cd -- '/srv/o d'\"'\"'ela' && nice -n 12 /bin/sh \"$HOME/.zerezi/tasks/t-1/command.sh\"; } >> "
                   "\"$HOME/.zerezi/tasks/t-1/output.log\" 2>&1\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("umask 077\n"), std::string::npos);
  EXPECT_NE(s.find("nohup /bin/sh \"$dir/run.sh\" >/dev/null 2>&1 </dev/null &\nprintf '%s\\n' \"$!\"\n"),
            std::string::npos);
  EXPECT_EQ(s.find("systemd-run"), std::string::npos);
  EXPECT_THROW(tarefas::scriptPreparoRemoto("t;rm", comando, "", l, false, false), std::invalid_argument);
}

TEST(ScriptRemotoDaTarefa, TheUnitLauncherFollowsTheLimits) {
  struct Caso {
    std::int64_t cpu;
    bool semRede;
    const char* quota; // none: no quota line
  } casos[] = {{100, false, nullptr}, {250, true, nullptr}, {0, false, "$((cores * 1))%"}, {40, true, "$((cores * 40))%"}};
  for (const auto& c : casos) {
    LimitesTarefaLonga l;
    l.cpuPercentual = c.cpu;
    l.memoriaMb = 512;
    l.nice = 15;
    l.processosPorTarefa = 8;
    const std::string s = tarefas::scriptIniciarSystemdRemoto("t-2", l, c.semRede);
    SCOPED_TRACE(s);
    EXPECT_EQ(s.find("--property=CPUQuota") != std::string::npos, c.quota != nullptr);
    if (c.quota) {
      EXPECT_NE(s.find(c.quota), std::string::npos);
    }
    EXPECT_EQ(s.find("IPAddressDeny=any") != std::string::npos, c.semRede);
    EXPECT_NE(s.find("systemd-run --user --quiet --collect --unit='zerezi-task-t-2' --property=MemoryMax=512M "
                     "--property=TasksMax="),
              std::string::npos);
    EXPECT_NE(s.find("--property=Nice=15$quota"), std::string::npos);
    EXPECT_NE(s.find("systemctl --user show --property=MainPID --value 'zerezi-task-t-2'"), std::string::npos);
  }
}

TEST(ScriptRemotoDaTarefa, AProtectedLineRunsHeldInItsOwnGroupWithEveryPathQuoted) {
  const tarefas::ArquivosDoGrupoRemoto grupo{"/home/dono/.zerezi/tasks/t-3/checkpoint.pgid",
                                             "/home/dono/.zerezi/tasks/t-3/checkpoint.release"};
  const std::string linha = tarefas::linhaDeLancamentoRemota("t-3", "/srv/dela", 10, grupo);
  EXPECT_TRUE(linha.starts_with("( if command -v setsid >/dev/null 2>&1; then exec setsid -w sh -c '")) << linha;
  EXPECT_TRUE(linha.ends_with("; else exit 125; fi )")) << linha;
  EXPECT_NE(linha.find("> '\\''" + grupo.pid + "'\\''; i=0; while [ ! -f '\\''" + grupo.liberacao + "'\\'' ]"),
            std::string::npos)
      << linha;
  EXPECT_EQ(tarefas::scriptPreparoRemoto("t-3", "true", "", {}, false, false, grupo).find("checkpoint.pgid") !=
                std::string::npos,
            true);
  EXPECT_EQ(tarefas::scriptPreparoRemoto("t-3", "true", "", {}, false, false).find("checkpoint"), std::string::npos);

  // Run as the host would, with quotes in every position: held until
  // released, then the command in the place of the group's leader.
  char* d = g_dir_make_tmp("linha-protegida-XXXXXX", nullptr);
  const fs::path pasta = d;
  g_free(d);
  const std::string pid = (pasta / "p'id").string(), solta = (pasta / "so'lta").string();
  const std::string quem = (pasta / "qu'em").string();
  std::string q = quem;
  for (std::size_t i = 0; (i = q.find('\'', i)) != std::string::npos; i += 4) q.replace(i, 1, "'\\''");
  const std::string envolvida = GrupoRuntimePosix::envolver("echo \"$$\" > '" + q + "'; exit 7", pid, solta);
  teste::escreverArquivo(solta, "");
  gint status = 0;
  const gchar* argv[] = {"sh", "-c", envolvida.c_str(), nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                           nullptr, &status, nullptr));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_FALSE(teste::lerArquivo(pid).empty());
  EXPECT_EQ(teste::lerArquivo(pid), teste::lerArquivo(quem)) << "the command keeps the leader's pid";
  struct stat st {};
  ASSERT_EQ(::stat(pid.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Never released, it gives up on its own.
  fs::remove(solta);
  fs::remove(quem);
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                           nullptr, &status, nullptr));
  EXPECT_EQ(WEXITSTATUS(status), 125);
  EXPECT_FALSE(fs::exists(quem));
  fs::remove_all(pasta);
}

TEST(ScriptRemotoDaTarefa, TheCheckReadsTheStatusAndTheTail) {
  struct Caso {
    const char* texto;
    std::optional<int> codigo;
    std::optional<std::string> cauda;
  } casos[] = {
      {"RC:0\n\nOUT:pronto\n", 0, "pronto\n"},
      {"RC:  7 \n\nOUT:", 7, ""},
      {"RC:sete\n\nOUT:x", std::nullopt, "x"},
      {"\nOUT:ainda\nOUT:dentro", std::nullopt, "ainda\nOUT:dentro"},
      {"RC:3\n", 3, std::nullopt},
      {"qualquer coisa", std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    const auto v = tarefas::lerVerificacaoRemota(c.texto);
    EXPECT_EQ(v.codigo, c.codigo) << c.texto;
    EXPECT_EQ(v.cauda, c.cauda) << c.texto;
  }
}

// ---- real tasks on the host ----

using teste_tarefas::TarefasRemotas;

TEST_F(TarefasRemotas, ATaskRunsOnTheHostWithItsOutputAndExitCodeAndPrivateFiles) {
  const Tarefa t = iniciar("echo um; echo dois >&2; exit 3");
  EXPECT_TRUE(t.remoto);
  EXPECT_EQ(t.saidaArquivo, "$HOME/.zerezi/tasks/" + t.id + "/output.log");
  EXPECT_EQ(t.estadoArquivo, "$HOME/.zerezi/tasks/" + t.id + "/exit.code");
  EXPECT_TRUE(t.pidOs) << t.saida;
  EXPECT_EQ(t.alvoIsolamento.empty(), t.mecanismoIsolamento == "monitor Zerezi");
  ASSERT_TRUE(ateTerminar(t.id));
  const Tarefa& fim = agora(t.id);
  EXPECT_EQ(fim.estado, EstadoTarefa::falhou) << fim.saida;
  EXPECT_EQ(fim.codigoSaida, 3);
  EXPECT_EQ(fim.saida, "um\ndois\n");

  const fs::path pasta = pastaDaTarefa(t.id);
  EXPECT_EQ(modo(pasta.parent_path()), 0700);
  EXPECT_EQ(modo(pasta), 0700);
  for (const char* arquivo : {"command.sh", "run.sh", "output.log", "exit.code"})
    EXPECT_EQ(modo(pasta / arquivo), 0600) << arquivo;
  EXPECT_EQ(teste::lerArquivo((pasta / "exit.code").string()), "3\n");

  const Tarefa bem = iniciar("true");
  ASSERT_TRUE(ateTerminar(bem.id));
  EXPECT_EQ(agora(bem.id).estado, EstadoTarefa::terminou);
  EXPECT_EQ(agora(bem.id).codigoSaida, 0);
}

TEST_F(TarefasRemotas, ACommandAndAFolderWithQuotesAndSubstitutionsRunAsGiven) {
  const fs::path pasta = fs::path(servidor->pasta()) / "o projeto d'ela $(touch quebrou) `touch quebrou`";
  fs::create_directories(pasta);
  const std::string comando = "pwd\nprintf '%s|%s\\n' \"a'b\" 'x$HOME $(nada)'\necho \"$(printf 'dentro')\"";
  const Tarefa t = iniciar(comando, pasta.string());
  ASSERT_TRUE(ateTerminar(t.id));
  const Tarefa& fim = agora(t.id);
  EXPECT_EQ(fim.codigoSaida, 0) << fim.saida;
  EXPECT_EQ(fim.saida, pasta.string() + "\na'b|x$HOME $(nada)\ndentro\n");
  EXPECT_EQ(teste::lerArquivo((pastaDaTarefa(t.id) / "command.sh").string()), comando);
  for (const fs::path& onde : {fs::path(servidor->casa()), pasta, fs::path(servidor->pasta())})
    EXPECT_FALSE(fs::exists(onde / "quebrou")) << onde;

  // A folder that cannot be entered fails the task with the shell's word on it.
  const Tarefa sem = iniciar("echo nunca", (fs::path(servidor->pasta()) / "não existe").string());
  ASSERT_TRUE(ateTerminar(sem.id));
  EXPECT_EQ(agora(sem.id).estado, EstadoTarefa::falhou);
  EXPECT_EQ(agora(sem.id).saida.find("nunca"), std::string::npos);
  EXPECT_NE(agora(sem.id).saida.find("não existe"), std::string::npos) << agora(sem.id).saida;
}

TEST_F(TarefasRemotas, PausingFreezesTheRemoteTreeAndStoppingLeavesNoProcess) {
  const fs::path pids = fs::path(servidor->pasta()) / "pids";
  const Tarefa t = iniciar("sh -c 'sleep 60 & echo $! >> " + pids.string() + "; wait' & echo $! >> " +
                           pids.string() + "; sleep 60 & echo $! >> " + pids.string() + "; wait");
  ASSERT_TRUE(t.pidOs) << t.saida;
  ASSERT_TRUE(teste::esperarAte([&] { return pidsDe(pids).size() >= 3; }, 10s));
  std::vector<long long> todos = pidsDe(pids);
  todos.push_back(*t.pidOs);

  ASSERT_TRUE(base::rodar(Tarefas::instance().pausar(t.id)));
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::pausada);
  for (long long p : todos) EXPECT_EQ(estadoDe(p), 'T') << p;

  ASSERT_TRUE(base::rodar(Tarefas::instance().retomar(t.id)));
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::rodando);
  for (long long p : todos) EXPECT_NE(estadoDe(p), 'T') << p;

  // A frozen tree is stopped too.
  ASSERT_TRUE(base::rodar(Tarefas::instance().pausar(t.id)));
  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(t.id)));
  EXPECT_TRUE(teste::esperarAte(
      [&] {
        for (long long p : todos)
          if (estadoDe(p) != ' ') return false;
        return true;
      },
      5s));
  for (long long p : todos) EXPECT_EQ(estadoDe(p), ' ') << p;
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::parada);
  teste::girar(500ms);
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::parada) << "a late check never overrides a stop";
}

TEST_F(TarefasRemotas, ARemoteTreePastItsCeilingIsInterruptedAndLeavesNoProcess) {
  struct Caso {
    const char* nome;
    std::function<void(LimitesTarefaLonga&)> teto;
    const char* texto;
  } casos[] = {
      {"processos", [](LimitesTarefaLonga& l) { l.processosPorTarefa = 3; },
       "Tarefa interrompida porque a árvore abriu mais processos que o limite configurado. Ajuste o limite ou retome "
       "pelo último checkpoint seguro."},
      {"memória", [](LimitesTarefaLonga& l) { l.memoriaMb = 0; },
       "Tarefa interrompida porque a árvore de processos ultrapassou o limite de memória configurado. Ajuste o "
       "limite ou retome pelo último checkpoint seguro."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path pids = fs::path(servidor->pasta()) / (std::string("pids-") + c.nome);
    // The ceiling is lowered, and the tree has grown, before the first check.
    Tarefas::instance().intervaloDoMonitorRemoto = 1s;
    const Tarefa t = iniciar("for i in 1 2 3 4 5; do sleep 60 & echo $! >> '" + pids.string() + "'; done; wait");
    for (auto& x : Tarefas::instance().lista)
      if (x.id == t.id) c.teto(*x.limitesAdmitidos);
    ASSERT_TRUE(teste::esperarAte([&] { return pidsDe(pids).size() == 5; }, 10s));
    ASSERT_TRUE(ateTerminar(t.id));
    const Tarefa& fim = agora(t.id);
    EXPECT_EQ(fim.estado, EstadoTarefa::falhou);
    EXPECT_FALSE(fim.codigoSaida);
    EXPECT_TRUE(fim.saida.ends_with("\n" + std::string(c.texto) + "\n")) << fim.saida;
    EXPECT_TRUE(teste::esperarAte(
        [&] {
          for (long long p : pidsDe(pids))
            if (estadoDe(p) != ' ') return false;
          return true;
        },
        5s));
  }
}

TEST_F(TarefasRemotas, ARestartTakesUpRemoteTasksAndFindsTheirEnd) {
  // Two tasks left by an earlier run: one whose wrapper ended meanwhile, one
  // still running on the host.
  const Tarefa viva = iniciar("sleep 1; echo acabou; exit 5");
  for (const char* id : {"t-fim"}) fs::create_directories(pastaDaTarefa(id));
  teste::escreverArquivo((pastaDaTarefa("t-fim") / "exit.code").string(), "7\n");
  teste::escreverArquivo((pastaDaTarefa("t-fim") / "output.log").string(), "feito lá\n");
  Tarefa fim;
  fim.id = "t-fim";
  fim.titulo = "t-fim";
  fim.remoto = true;
  fim.conversaId = kConversa;
  fim.estado = EstadoTarefa::rodando;
  fim.dono = Store::instance().chaveDoDonoDasTarefas();
  fim.saidaArquivo = "$HOME/.zerezi/tasks/t-fim/output.log";
  fim.estadoArquivo = "$HOME/.zerezi/tasks/t-fim/exit.code";
  Tarefa deixada = agora(viva.id);
  nlohmann::ordered_json arquivo = {{"versao", 1}, {"tarefas", {fim.toJson(), deixada.toJson()}}};
  // The registry forgets its watch as a restart would.
  Tarefas::instance().lista.clear();
  std::ofstream(fs::path(raiz) / "tasks" / "commands.json") << arquivo.dump();

  base::rodar(Tarefas::instance().carregarComandos());
  EXPECT_EQ(agora("t-fim").estado, EstadoTarefa::rodando) << "found by the next check, not assumed";
  ASSERT_TRUE(ateTerminar("t-fim"));
  EXPECT_EQ(agora("t-fim").codigoSaida, 7);
  EXPECT_EQ(agora("t-fim").saida, "feito lá\n");
  ASSERT_TRUE(ateTerminar(viva.id));
  EXPECT_EQ(agora(viva.id).estado, EstadoTarefa::falhou);
  EXPECT_EQ(agora(viva.id).codigoSaida, 5);
  EXPECT_EQ(agora(viva.id).saida, "acabou\n");
}

TEST_F(TarefasRemotas, WithoutAConnectionTheTaskFailsSayingSo) {
  // The project lives on the host, but the link went down.
  terminal->desconectar();
  const Tarefa t = base::rodar(
      Tarefas::instance().iniciar("echo nada", kConversa, "", {.remoto = true, .porIA = false}));
  EXPECT_TRUE(t.remoto);
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::falhou);
  EXPECT_EQ(agora(t.id).saida, "Sem conexão com o servidor.");
}

TEST_F(TarefasRemotas, AProtectedTaskLeadsAnAdmittedGroupAndItsStopEndsEveryMemberEvenThoseOutOfItsTree) {
  const fs::path pids = fs::path(servidor->pasta()) / "pids";
  // One child stays in the tree; the other's parent leaves at once, so it
  // hangs under no process of the task.
  const Tarefa t = iniciarProtegida("sleep 60 & echo $! >> '" + pids.string() + "'; ( sleep 60 & echo $! >> '" +
                                    pids.string() + "' ); echo pronto; wait");
  ASSERT_EQ(t.estado, EstadoTarefa::rodando) << t.saida;
  ASSERT_TRUE(t.pidOs);
  const fs::path pasta = pastaDaTarefa(t.id);
  const long long grupo = std::stoll(teste::lerArquivo((pasta / "checkpoint.pgid").string()));
  EXPECT_TRUE(fs::exists(pasta / "checkpoint.release")) << "admitted and let go";
  for (const char* arquivo : {"checkpoint.pgid", "checkpoint.release"}) EXPECT_EQ(modo(pasta / arquivo), 0600) << arquivo;
  EXPECT_NE(grupo, *t.pidOs) << "run.sh stays out of the group to publish the status";
  ASSERT_TRUE(teste::esperarAte([&] { return pidsDe(pids).size() == 2; }, 10s));
  const std::vector<long long> filhos = pidsDe(pids);
  for (long long p : filhos) EXPECT_EQ(grupoDe(p), grupo) << p;
  auto naArvore = [&](long long p) {
    for (; p > 1; p = paiDe(p))
      if (p == *t.pidOs) return true;
    return false;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return !naArvore(filhos[1]); }, 5s));
  EXPECT_TRUE(naArvore(filhos[0]));
  ASSERT_TRUE(teste::esperarAte([&] { return agora(t.id).saida == "pronto\n"; }, 10s)) << agora(t.id).saida;

  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(t.id)));
  EXPECT_EQ(agora(t.id).estado, EstadoTarefa::parada);
  EXPECT_TRUE(teste::esperarAte([&] { return membrosDoGrupo(grupo).empty(); }, 5s));
  for (long long p : filhos) EXPECT_EQ(estadoDe(p), ' ') << p;
  EXPECT_EQ(membrosDoGrupo(grupo), std::vector<long long>{});
}

TEST_F(TarefasRemotas, AProtectedTaskEndsWithItsOwnStatusAndNothingOfItsGroupLeftRunning) {
  const fs::path pid = fs::path(servidor->pasta()) / "deixado";
  const Tarefa t = iniciarProtegida("sleep 60 & echo $! > '" + pid.string() + "'; echo feito; exit 4");
  ASSERT_EQ(t.estado, EstadoTarefa::rodando) << t.saida;
  const long long grupo = std::stoll(teste::lerArquivo((pastaDaTarefa(t.id) / "checkpoint.pgid").string()));
  ASSERT_TRUE(ateTerminar(t.id));
  const Tarefa& fim = agora(t.id);
  EXPECT_EQ(fim.estado, EstadoTarefa::falhou);
  EXPECT_EQ(fim.codigoSaida, 4);
  EXPECT_EQ(fim.saida, "feito\n");
  // The end is told once the group is gone.
  EXPECT_EQ(membrosDoGrupo(grupo), std::vector<long long>{});
  ASSERT_FALSE(pidsDe(pid).empty());
  EXPECT_EQ(estadoDe(pidsDe(pid).front()), ' ');
}

TEST_F(TarefasRemotas, AProtectedTaskOnAHostWhoseHomeIsNoPathFailsBeforeAnythingRuns) {
  const fs::path marca = fs::path(servidor->pasta()) / "rodou";
  // Relative to where the sessions start (the account's folder), it still
  // names a folder of the test's.
  const fs::path casa = fs::path(servidor->pasta()) / "casa-sem-raiz";
  ambienteDoHost({"HOME=" + fs::relative(casa, getpwuid(getuid())->pw_dir).string()});
  const Tarefa t = iniciarProtegida("touch '" + marca.string() + "'");
  const Tarefa& fim = agora(t.id);
  EXPECT_EQ(fim.estado, EstadoTarefa::falhou);
  EXPECT_FALSE(fim.pidOs);
  EXPECT_NE(fim.saida.find("task_home_unverified"), std::string::npos) << fim.saida;
  EXPECT_TRUE(fim.saida.starts_with("checkpoint_incompleto: ")) << fim.saida;
  teste::girar(500ms);
  EXPECT_FALSE(fs::exists(marca));
  EXPECT_FALSE(fs::exists(casa / ".zerezi/tasks" / t.id)) << "nothing of the task was written on the host";
}

TEST_F(TarefasRemotas, AHostKeptBusyPausesTheTaskAndItsMissionUnderTheFocusProfile) {
  // The measurement reads the host's load from two readings of /proc/stat:
  // the host's `awk` reads a cpu line made from the load the test sets.
  const fs::path bin = fs::path(servidor->pasta()) / "bin";
  const fs::path carga = fs::path(servidor->pasta()) / "carga";
  fs::create_directories(bin);
  gchar* awk = g_find_program_in_path("awk");
  ASSERT_NE(awk, nullptr);
  teste::escreverArquivo((bin / "awk").string(),
                         "#!/bin/sh\n"
                         "case \"$*\" in\n"
                         "  *'/proc/stat') n=$(date +%s%N)\n"
                         "    if [ \"$(cat '" + carga.string() + "')\" = ocupado ]; then l=\"cpu $n 0 0 0 0 0 0 0\";\n"
                         "    else l=\"cpu 0 0 0 $n 0 0 0 0\"; fi\n"
                         "    printf '%s\\n' \"$l\" | exec '" + std::string(awk) + "' \"$1\" ;;\n"
                         "  *) exec '" + std::string(awk) + "' \"$@\" ;;\n"
                         "esac\n");
  g_free(awk);
  fs::permissions(bin / "awk", fs::perms::owner_all);
  ambienteDoHost({"PATH=" + bin.string() + ":/usr/local/bin:/usr/bin:/bin"});

  char* d = g_dir_make_tmp("missoes-remotas-XXXXXX", nullptr);
  const std::string missoes = d;
  g_free(d);
  MissoesLongas::instance().definirPastaParaTestes(missoes);
  teste::escreverArquivo(MissoesLongas::instance().caminhoDoArquivo(),
                         nlohmann::ordered_json{{"versao", 2},
                                                {"missoes",
                                                 {{{"id", "ml-remota"},
                                                   {"conversa_id", kConversa},
                                                   {"pedido", "Rodar a bateria"},
                                                   {"iniciada_em", 1000},
                                                   {"atualizada_em", 1000},
                                                   {"estado", "ativa"},
                                                   {"ciclo", 1},
                                                   {"ultima_mensagem_id", "m1"},
                                                   {"marcos", nlohmann::ordered_json::array()}}}},
                                                {"regressoes", nlohmann::ordered_json::array()}}
                             .dump());
  base::rodar(MissoesLongas::instance().carregar());
  Tarefas::instance().visivel = [](const std::string& id) { return id == kConversa; };
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::recomendado));
  struct Desfazer {
    std::string missoes;
    ~Desfazer() {
      Tarefas::instance().visivel = nullptr;
      base::rodar(MissoesLongas::instance().salvamentoPendente());
      MissoesLongas::instance().definirPastaParaTestes({});
      fs::remove_all(missoes);
      base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::recomendado));
    }
  } desfazer{missoes};
  // The first check comes after the host was already found busy 25 s ago.
  Tarefas::instance().intervaloDoMonitorRemoto = 1s;
  auto jaOcupado = [](const std::string& id) {
    AmostraRecursosTarefa antes;
    antes.quando = g_get_real_time() / 1000 - 25000;
    antes.cpuPc = 99;
    EXPECT_FALSE(RecursosTarefaLonga::instance().sobPressao(id, antes));
  };

  // A host that is not busy any more lets the task run.
  teste::escreverArquivo(carga.string(), "livre");
  const Tarefa livre = iniciar("sleep 60");
  ASSERT_EQ(livre.estado, EstadoTarefa::rodando) << livre.saida;
  jaOcupado(livre.id);
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        return !RecursosTarefaLonga::instance().de(livre.id).empty();
      },
      20s));
  const auto amostra = RecursosTarefaLonga::instance().de(livre.id).back();
  ASSERT_TRUE(amostra.cpuPc);
  EXPECT_LT(*amostra.cpuPc, 1);
  teste::girar(300ms);
  EXPECT_EQ(agora(livre.id).estado, EstadoTarefa::rodando);
  EXPECT_EQ(Store::instance().perfilTarefaLonga(), PerfilTarefaLonga::recomendado);
  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(livre.id)));

  // One still busy pauses it, the focus profile on and the mission paused.
  teste::escreverArquivo(carga.string(), "ocupado");
  const Tarefa t = iniciar("sleep 60");
  ASSERT_EQ(t.estado, EstadoTarefa::rodando) << t.saida;
  jaOcupado(t.id);
  ASSERT_TRUE(teste::esperarAte([&] { return agora(t.id).estado == EstadoTarefa::pausada; }, 30s));
  EXPECT_GT(*RecursosTarefaLonga::instance().de(t.id).back().cpuPc, 90);
  EXPECT_EQ(estadoDe(*agora(t.id).pidOs), 'T');
  EXPECT_EQ(Store::instance().perfilTarefaLonga(), PerfilTarefaLonga::foco);
  EXPECT_EQ(Store::instance().avisoProtecaoTarefaLonga(), "Modo foco ativado para proteger este computador.");
  EXPECT_TRUE(teste::esperarAte(
      [] { return MissoesLongas::instance().daConversa(kConversa)->estado == EstadoMissaoLonga::pausada; }, 5s));
  EXPECT_EQ(MissoesLongas::instance().daConversa(kConversa)->proximoPasso,
            "Modo foco ativado para proteger este computador.");
}

TEST(HardwareDoHost, TheProbeIsReadOnlyWhenItGaveBothFiguresInRange) {
  const HardwareTarefaLonga reserva{};
  struct Caso {
    const char* saida;
    HardwareTarefaLonga esperado;
  } casos[] = {
      {"8 16000\n", {.nucleos = 8, .memoriaMb = 16000, .medido = true}},
      {"  4096\t512 \n", {.nucleos = 4096, .memoriaMb = 512, .medido = true}},
      {"2 511\n", reserva},
      {"0 32000\n", reserva},
      {"4097 32000\n", reserva},
      {"x 32000\n", reserva},
      {"8 \n", reserva},
      {"8 -5\n", reserva},
      {"8 4096 sobra\n", reserva},
      {"8.5 4096\n", reserva},
      {"", reserva},
  };
  for (const auto& c : casos) EXPECT_EQ(lerHardwareTarefaLonga(c.saida), c.esperado) << c.saida;
}

TEST_F(TarefasRemotas, TheHostsOwnLimitsBoundItsTasks) {
  // The server is this computer, so its limits are this computer's.
  const LimitesTarefaLonga doHost = LimitesTarefaLonga::calcular(detectarHardwareTarefaLonga(), PerfilTarefaLonga::recomendado);
  std::vector<std::string> ids;
  for (int i = 0; i < doHost.processosLocais; ++i) {
    const Tarefa t = iniciar("sleep 30");
    ASSERT_EQ(t.estado, EstadoTarefa::rodando) << t.saida;
    EXPECT_EQ(t.limitesAdmitidos, doHost);
    ids.push_back(t.id);
  }
  try {
    iniciar("echo demais");
    FAIL() << "one task past the host's limit started";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Limite de tarefas do host SSH atingido. Aguarde uma tarefa terminar.");
  }
  // A place frees as soon as one ends.
  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(ids.front())));
  const Tarefa depois = iniciar("true");
  ASSERT_TRUE(ateTerminar(depois.id));
  EXPECT_EQ(agora(depois.id).estado, EstadoTarefa::terminou);
}

TEST_F(TarefasRemotas, AStepOnTheHostPastItsLimitIsCutAndFails) {
  ClienteSsh* cliente = terminal->clienteSsh();
  ASSERT_NE(cliente, nullptr);
  const auto r = base::rodar(tarefas::noHostComPrazo(cliente, "printf um; printf dois >&2; exit 4", 10s));
  EXPECT_EQ(r.saida, "um");
  EXPECT_EQ(r.erros, "dois");
  EXPECT_EQ(r.status, 4);
  const fs::path marca = fs::path(servidor->pasta()) / "depois";
  try {
    base::rodar(tarefas::noHostComPrazo(cliente, "sleep 2; touch '" + marca.string() + "'", 300ms));
    FAIL() << "a step past its limit answered";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "project_command_timeout");
  }
  // The connection goes on serving the task's other steps.
  EXPECT_EQ(base::rodar(tarefas::noHostComPrazo(cliente, "echo ainda", 10s)).saida, "ainda\n");
}

} // namespace
} // namespace zerezi
