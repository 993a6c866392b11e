// The automations as start-up wires them: nothing runs before the last
// conversation is open, what is due runs right after, and the end of every
// task reaches the store through the end-of-task hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"

namespace fs = std::filesystem;
using zerezi::Automacao;
using zerezi::Automacoes;

namespace {

class AutomacoesNoBoot : public teste::EstadoTeste {
protected:
  void TearDown() override {
    Automacoes::instance().executor = nullptr;
    EstadoTeste::TearDown();
  }
  // The automations file as a previous run left it.
  void gravarAutomacoes(const std::vector<nlohmann::json>& registros) {
    fs::create_directories(pastaDoApp() + "/automations");
    nlohmann::json raiz = {{"versao", 1}, {"automacoes", registros}, {"apagadas", nlohmann::json::object()}};
    teste::escreverArquivo(pastaDoApp() + "/automations/automations.json", raiz.dump());
  }
  nlohmann::json registro(std::string id, std::int64_t proxima) {
    return {{"id", id},         {"titulo", "Rotina"},        {"instrucao", "faça"},
            {"conversa_id", "c1"}, {"frequencia", "diariamente"}, {"proxima_execucao", proxima}};
  }
  std::vector<std::string> iniciadas;
};

TEST_F(AutomacoesNoBoot, SoDepoisDaUltimaConversaAsVencidasRodamEOFimDaTarefaVolta) {
  const std::int64_t agora = zerezi::AppState::nowMs();
  gravarAutomacoes({registro("vencida", agora - 3'600'000), registro("depois", agora + 86'400'000)});
  bool tentouAntes = false;
  estado->aoPassoDoBoot = [this, &tentouAntes](const char* passo) {
    if (std::string(passo) != "chaves_conhecidas") return;
    // Loaded, runner installed: this test's runner stands in for the worker,
    // and both were switched on here. A tick now finds the gate closed.
    auto& a = Automacoes::instance();
    a.executor = [this](const Automacao& x) -> base::Tarefa<std::string> {
      iniciadas.push_back(x.id + (estado->prontoParaAutomacoes ? "" : " antes da hora"));
      co_return "tarefa-de-" + x.id;
    };
    base::disparar(a.ligarAqui("vencida", true), "ligar aqui");
    base::disparar(a.ligarAqui("depois", true), "ligar aqui");
    base::disparar(a.verificarVencidas(), "tique antes da hora");
    tentouAntes = true;
  };
  base::rodar(estado->boot());
  ASSERT_TRUE(tentouAntes);
  auto& a = Automacoes::instance();
  ASSERT_TRUE(teste::esperarAte([&] { return a.porId("vencida")->ultimoEstado == "rodando"; }));
  EXPECT_EQ(iniciadas, std::vector<std::string>{"vencida"});
  EXPECT_TRUE(a.porId("vencida")->atrasada);

  // The task ends: the boot's hook hands its id and state name on.
  zerezi::Tarefa t;
  t.id = "tarefa-de-vencida";
  t.titulo = "Rotina";
  t.estado = zerezi::EstadoTarefa::terminou;
  ASSERT_TRUE(zerezi::Tarefas::aoConcluir());
  zerezi::Tarefas::aoConcluir()(t);
  ASSERT_TRUE(teste::esperarAte([&] { return !a.porId("vencida")->executando; }));
  EXPECT_EQ(a.porId("vencida")->ultimoEstado, "terminou");
  EXPECT_EQ(a.porId("depois")->ultimoEstado, "");
}

} // namespace
