// A paired device follows and controls this computer's work: project state,
// real command tasks on real process trees, and the missions file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/canal_do_executor.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/processos.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using zerezi::EstadoTarefa;
using zerezi::Tarefa;
using zerezi::Tarefas;

std::int64_t agoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class OperacoesDoCanal : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
    auto& tarefas = Tarefas::instance();
    tarefas.usar(*store);
    tarefas.definirRaizParaTestes(raiz_ + "/tarefas");
    tarefas.visivel = [this](const std::string& id) { return id == conversa || id == outra; };
    zerezi::MissoesLongas::instance().definirPastaParaTestes(raiz_);
    base::rodar(zerezi::MissoesLongas::instance().carregar());
    projeto.nome = "proj";
    projeto.caminho = raiz_ + "/proj";
    fs::create_directories(projeto.caminho);
    std::ofstream(projeto.caminho + "/a.txt") << "um\n";
  }
  void TearDown() override {
    auto& tarefas = Tarefas::instance();
    base::rodar(tarefas.pararTudo());
    tarefas.lista.clear();
    tarefas.visivel = {};
    tarefas.pausarTrabalhador = {};
    EstadoTeste::TearDown();
  }


  Tarefa comando(const std::string& conversaId, const std::string& titulo = "dorme") {
    return base::rodar(
        Tarefas::instance().iniciar("sleep 60", conversaId, titulo, {.pasta = std::nullopt, .porIA = false}));
  }
  // A task that already ended, written into the registry as its files would
  // bring it back: no process of its own.
  Tarefa& terminada(const std::string& id) {
    Tarefa t;
    t.id = id;
    t.conversaId = conversa;
    t.estado = EstadoTarefa::terminou;
    t.criadaEm = 1000;
    t.fim = 2000;
    return Tarefas::instance().lista.emplace_back(std::move(t));
  }
  Json controlar(const std::string& id, const std::string& operacao) {
    return base::rodar(canalDoExecutor(*estado)._controlarTarefaDoCanal(conversa, " " + id + " ", operacao));
  }
  Json missao(const std::string& operacao, const std::string& objetivo = "") {
    return base::rodar(canalDoExecutor(*estado)._controlarMissaoDoCanal(conversa, operacao, objetivo));
  }
  Json estadoDoProjeto(const std::string& conversaId) {
    return base::rodar(canalDoExecutor(*estado)._estadoProjetoDoCanal(projeto, conversaId, nullptr));
  }
  template <typename F> static std::string recusa(F f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  EstadoTarefa estadoDe(const std::string& id) { return Tarefas::instance().porId(id)->estado; }

  // A mission of the conversation as the missions file keeps it.
  void gravarMissao(const std::string& estadoDaMissao, const std::string& ultimaMensagem = "") {
    Json m = {{"id", "m1"},
              {"conversa_id", conversa},
              {"pedido", "Migrar o banco"},
              {"estado", estadoDaMissao},
              {"atualizada_em", 500},
              {"ciclo", 3},
              {"ultima_mensagem_id", ultimaMensagem},
              {"executor", "Zerezi"},
              {"custo_centavos", 12},
              {"marcos", Json::array()}};
    for (int i = 0; i < 35; ++i) m["marcos"].push_back({{"quando", 1000 + i}, {"ciclo", i}, {"checkpoint", i == 34}});
    std::ofstream(zerezi::MissoesLongas::instance().caminhoDoArquivo())
        << Json{{"versao", 2}, {"missoes", {m}}}.dump();
    base::rodar(zerezi::MissoesLongas::instance().carregar());
  }
  Json missaoNoArquivo() {
    std::ifstream f(zerezi::MissoesLongas::instance().caminhoDoArquivo());
    return Json::parse(f)["missoes"][0];
  }

  std::string conversa = "c1";
  std::string outra = "c2";
  zerezi::Projeto projeto;
};

TEST_F(OperacoesDoCanal, ATaskIsPausedResumedAndStoppedOnlyFromAStateThatAllowsIt) {
  const Tarefa t = comando(conversa);
  ASSERT_TRUE(t.pidOs);
  EXPECT_EQ(controlar(t.id, "task.pause"),
            (Json{{"ok", true}, {"operation", "task.pause"}, {"taskId", t.id}, {"state", "pausada"}}));
  EXPECT_EQ(teste::estadoDoProcesso(*t.pidOs), 'T') << "the process tree is frozen";
  EXPECT_EQ(recusa([&] { controlar(t.id, "task.pause"); }), "task_state_not_controllable");

  EXPECT_EQ(controlar(t.id, "task.resume")["state"], "rodando");
  EXPECT_NE(teste::estadoDoProcesso(*t.pidOs), 'T');
  EXPECT_EQ(recusa([&] { controlar(t.id, "task.resume"); }), "task_state_not_controllable");

  EXPECT_EQ(controlar(t.id, "task.cancel")["state"], "parada");
  EXPECT_EQ(teste::estadoDoProcesso(*t.pidOs), ' ');
  EXPECT_EQ(recusa([&] { controlar(t.id, "task.cancel"); }), "task_state_not_controllable");
}

TEST_F(OperacoesDoCanal, OnlyTheConversationsOwnTasksCanBeControlled) {
  const Tarefa deOutra = comando(outra);
  for (const std::string& id : {deOutra.id, std::string("t-nenhuma"), std::string()})
    EXPECT_EQ(recusa([&] { controlar(id, "task.cancel"); }), "task_not_found") << id;
  EXPECT_EQ(estadoDe(deOutra.id), EstadoTarefa::rodando);
}

TEST_F(OperacoesDoCanal, ProjectStatusReportsTheConversationsTasksAndNoMissionItHasNot) {
  const Tarefa rodando = comando(conversa);
  comando(outra);
  // Forty-five events on a task that ended: the panel gets the newest thirty.
  Tarefa& velha = terminada("t-velha");
  for (int i = 0; i < 45; ++i) velha.eventos.push_back({"saida", "evento " + std::to_string(i), "", 1000 + i});

  const Json r = estadoDoProjeto(conversa);
  EXPECT_EQ(r["operation"], "project.status");
  EXPECT_EQ(r["project"], "proj");
  EXPECT_EQ(r["device"], g_get_host_name());
  EXPECT_EQ(r["platform"], "linux");
  EXPECT_EQ(r["metrics"]["arquivos"], 1);
  EXPECT_FALSE(r.contains("mission"));
  EXPECT_EQ(r["capabilities"]["operations"].size(), 29u) << "a local project of this computer drives parallel tasks";
  EXPECT_EQ(r["capabilities"]["operations"][0], "plan.execute");
  EXPECT_EQ(r["capabilities"]["operations"][11], "parallel.list");

  ASSERT_EQ(r["tasks"].size(), 2u);
  EXPECT_EQ(r["tasks"][0]["id"], rodando.id) << "running tasks first";
  EXPECT_EQ(r["tasks"][0]["title"], "dorme");
  EXPECT_FALSE(r["tasks"][0].contains("resources")) << "metrics sharing is off";
  const Json& fim = r["tasks"][1];
  EXPECT_EQ(fim["title"], "comando") << "a blank title shows the task's kind";
  EXPECT_EQ(fim["kind"], "comando");
  ASSERT_EQ(fim["events"].size(), 30u);
  EXPECT_EQ(fim["events"][0]["rotulo"], "evento 15");
  EXPECT_EQ(fim["events"][29]["rotulo"], "evento 44");
  EXPECT_FALSE(fim["events"][0].contains("detalhe"));
  EXPECT_TRUE(fim.contains("finishedAt"));

  projeto.onde = zerezi::OndeMora::rede;
  EXPECT_EQ(estadoDoProjeto(conversa)["capabilities"]["operations"].size(), 11u);
  EXPECT_EQ(recusa([&] { estadoDoProjeto("c-de-outra-conta"); }), "conversation_without_project");
}

TEST_F(OperacoesDoCanal, AnSshProjectIsMeasuredOnItsHostAndOffersNoParallelWork) {
  if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
  teste::ServidorSshDeTeste servidor;
  zerezi::PedidoDeConexaoSsh pedido;
  const auto chave = servidor.novaChave("ed25519");
  pedido.servidor = zerezi::Servidor{"teste", "127.0.0.1", servidor.porta(), servidor.usuario(), chave};
  pedido.chavePrivada = teste::lerArquivo(chave);
  pedido.conferirIdentidade = [](std::string, std::string) -> base::Tarefa<bool> { co_return true; };
  zerezi::instalarClienteLibssh();
  auto cliente = base::rodar(zerezi::Terminal::abridorSsh()(std::move(pedido)));
  ASSERT_TRUE(cliente && cliente->aberto());
  projeto.onde = zerezi::OndeMora::ssh;
  projeto.host = "127.0.0.1";
  projeto.caminho = servidor.pasta() + "/remoto";
  fs::create_directories(projeto.caminho);
  teste::escreverArquivo(projeto.caminho + "/a.txt", std::string(700, 'a'));
  teste::escreverArquivo(projeto.caminho + "/b.txt", std::string(300, 'b'));

  const Json r = base::rodar(canalDoExecutor(*estado)._estadoProjetoDoCanal(projeto, conversa, cliente.get()));
  EXPECT_EQ(r["metrics"]["arquivos"], 2);
  EXPECT_EQ(r["metrics"]["bytes"], 1000);
  EXPECT_EQ(r["capabilities"]["operations"].size(), 11u);
}

TEST_F(OperacoesDoCanal, SharedMetricsSendOneSampleInThreeOfTheLastHalfHour) {
  base::rodar(store->setCompartilharMetricasCodigo(true));
  const Tarefa& t = terminada("t-medida");
  const std::int64_t agora = agoraMs();
  auto& recursos = zerezi::RecursosTarefaLonga::instance();
  recursos.registrar(t.id, {.quando = agora - 40 * 60 * 1000, .cpuPc = 99});
  for (int i = 0; i < 10; ++i)
    recursos.registrar(t.id, {.quando = agora - 10'000 + i, .cpuPc = i, .memoryPcMb = -1, .cpuTarefa = std::nan("")});
  const Json amostras = estadoDoProjeto(conversa)["tasks"][0]["resources"];
  ASSERT_EQ(amostras.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(amostras[i]["cpuPc"], 3.0 * i);
  EXPECT_FALSE(amostras[0].contains("memoryPcMb")) << "a negative reading is left out";
  EXPECT_FALSE(amostras[0].contains("cpuTask")) << "so is one that is not a number";
}

TEST_F(OperacoesDoCanal, AMissionIsReportedAndItsObjectiveChangedOnlyWhenThereIsOne) {
  EXPECT_EQ(recusa([&] { missao("mission.update", "novo"); }), "mission_not_found");
  gravarMissao("ativa");

  const Json m = estadoDoProjeto(conversa)["mission"];
  EXPECT_EQ(m["objective"], "Migrar o banco");
  EXPECT_EQ(m["state"], "ativa");
  EXPECT_EQ(m["cycle"], 3);
  EXPECT_EQ(m["costCentavos"], 12);
  EXPECT_EQ(m["executor"], "Zerezi");
  ASSERT_EQ(m["timeline"].size(), 30u);
  EXPECT_EQ(m["timeline"][0]["cycle"], 5);
  EXPECT_TRUE(m["timeline"][29]["checkpoint"]);

  EXPECT_EQ(recusa([&] { missao("mission.update", " \t "); }), "mission_objective_required");
  EXPECT_EQ(recusa([&] { missao("mission.explode"); }), "operation_not_allowed");
  const std::int64_t antes = missaoNoArquivo()["atualizada_em"].get<std::int64_t>();
  EXPECT_EQ(missao("mission.update", "  Migrar o banco "),
            (Json{{"ok", true}, {"operation", "mission.update"}, {"state", "ativa"}, {"objective", "Migrar o banco"}}));
  EXPECT_EQ(missaoNoArquivo()["atualizada_em"].get<std::int64_t>(), antes) << "the same objective changes nothing";

  EXPECT_EQ(missao("mission.update", "Migrar\n\n o   banco  e os testes")["objective"], "Migrar o banco e os testes");
  EXPECT_EQ(missaoNoArquivo()["pedido"], "Migrar o banco e os testes");
  EXPECT_EQ(missao("mission.update", std::string(2500, 'x'))["objective"].get<std::string>().size(), 2000u);
}

TEST_F(OperacoesDoCanal, PausingAMissionLeavesCommandsAndCancellingItStopsEveryTask) {
  gravarMissao("ativa");
  const Tarefa rodando = comando(conversa);
  const Tarefa pausada = comando(conversa);
  ASSERT_TRUE(base::rodar(Tarefas::instance().pausar(pausada.id)));
  const Tarefa deOutra = comando(outra);
  // A worker of the conversation, paused through the state's worker hook.
  std::vector<std::string> pausados;
  Tarefas::instance().pausarTrabalhador = [&](Tarefa t) -> base::Tarefa<bool> {
    pausados.push_back(t.id);
    co_return true;
  };
  // Stopping a worker cancels its conversation first.
  Tarefas::instance().cancelarTrabalhador = [](Tarefa) -> base::Tarefa<void> { co_return; };
  Tarefa& trabalhador = terminada("a-trabalhador");
  trabalhador.agente = true;
  trabalhador.estado = EstadoTarefa::rodando;
  trabalhador.fim.reset();

  EXPECT_EQ(missao("mission.pause")["state"], "pausada");
  EXPECT_EQ(pausados, std::vector<std::string>{"a-trabalhador"});
  EXPECT_EQ(estadoDe("a-trabalhador"), EstadoTarefa::pausada);
  EXPECT_EQ(missaoNoArquivo()["proximo_passo"], "A missão foi pausada pelo painel Web pareado.");
  EXPECT_EQ(estadoDe(rodando.id), EstadoTarefa::rodando) << "only agent workers pause with the mission";

  EXPECT_EQ(recusa([&] { missao("mission.resume"); }), "mission_not_resumable") << "no last message to resume from";

  EXPECT_EQ(missao("mission.cancel"),
            (Json{{"ok", true},
                  {"operation", "mission.cancel"},
                  {"state", "parada"},
                  {"objective", "Migrar o banco"}}));
  EXPECT_EQ(missaoNoArquivo()["proximo_passo"], "A missão foi encerrada pelo painel Web pareado.");
  EXPECT_EQ(estadoDe(rodando.id), EstadoTarefa::parada);
  EXPECT_EQ(estadoDe(pausada.id), EstadoTarefa::parada);
  EXPECT_EQ(estadoDe("a-trabalhador"), EstadoTarefa::parada);
  EXPECT_EQ(teste::estadoDoProcesso(*pausada.pidOs), ' ');
  EXPECT_EQ(estadoDe(deOutra.id), EstadoTarefa::rodando) << "another conversation's task is not this mission's";
  Tarefas::instance().cancelarTrabalhador = {};
}

} // namespace
