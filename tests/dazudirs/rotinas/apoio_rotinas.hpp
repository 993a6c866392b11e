#pragma once
// The companion engine with one companion and the automation store in a
// folder of the test, its runner counting runs, the gate start-up installs,
// and the person's approvals answered by the test.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "tests/comum/laco.hpp"

namespace teste_rotinas {

namespace fs = std::filesystem;
using namespace zerezi;

struct Pergunta {
  PedidoDeAprovacaoDaRotina pedido;
  std::shared_ptr<RespostaCompartilhada<bool>> resposta;
};

// The automation of the daily summary routine of companion "dz1" (see
// RotinasTeste::companheira), last started as task `tarefa`.
inline Automacao automacaoDoResumo(std::string id, std::string tarefa) {
  Automacao a;
  a.id = std::move(id);
  a.titulo = "Resumo do dia";
  a.instrucao = "Resuma o dia";
  a.conversaId = "conversa-dz1";
  a.dazudirId = "dz1";
  a.frequencia = FrequenciaAutomacao::diariamente;
  a.proximaExecucao = 1'900'000'000'000;
  a.ultimaTarefaId = std::move(tarefa);
  return a;
}

class RotinasTeste : public ::testing::Test {
protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("rotinas-" + std::to_string(getpid()));
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
    g_setenv("XDG_DATA_HOME", pasta_.c_str(), TRUE);
    Automacoes::definirPastaParaTestes(pasta_.string());
    auto& a = Automacoes::instance();
    a.esvaziarParaTestes();
    a.aparelhoId = "pc-aqui";
    a.executor = [this](const Automacao& x) -> base::Tarefa<std::string> {
      rodadas_.push_back(x);
      co_return "tarefa-" + std::to_string(rodadas_.size());
    };
    a.podeDespachar = [](const Automacao& x) -> std::optional<bool> {
      return DazudirsEstado::instance().podeExecutarRotina(x);
    };
    auto& e = DazudirsEstado::instance();
    e.usar({.contaAtual = [] { return std::string("conta-1"); }});
    e.restaurandoRotinas = false;
    e.carregada = true;
    e.conversas["dz1"] = "conversa-dz1";
    AprovacoesDasRotinas::instance().esquecerParaTestes();
    auto& g = RotinasNoPc::ganchos();
    g.avisar = [this](AvisoDaRotina a) { avisos_.push_back(std::move(a)); };
    g.emPrimeiroPlano = [this] { return primeiroPlano_; };
    g.relatarAtividade = [this](std::string dazudirId, AtividadeDaDazudir x) -> base::Tarefa<void> {
      if (falhaDaAtividade_) std::rethrow_exception(falhaDaAtividade_);
      atividades_.push_back({std::move(dazudirId), std::move(x)});
      co_return;
    };
    RotinasNoPc::ganchos().perguntarAprovacao = [this](PedidoDeAprovacaoDaRotina p) -> base::Tarefa<bool> {
      auto r = std::make_shared<RespostaCompartilhada<bool>>();
      perguntas_.push_back({std::move(p), r});
      const bool sim = co_await *r;
      co_return sim;
    };
  }
  void TearDown() override {
    teste::esvaziar();
    RotinasNoPc::ganchos() = {};
    auto& a = Automacoes::instance();
    a.executor = nullptr;
    a.podeDespachar = nullptr;
    a.esvaziarParaTestes();
    Automacoes::definirPastaParaTestes(std::nullopt);
    auto& e = DazudirsEstado::instance();
    e.dazudirs.clear();
    e.conversas.clear();
    e.missoesEncerradas.clear();
    e.carregada = false;
    e.restaurandoRotinas = true;
    e.usar({});
    AprovacoesDasRotinas::instance().esquecerParaTestes();
    g_unsetenv("XDG_DATA_HOME");
    // The task registry may still be writing its file on a worker: a write
    // that lands during the removal makes it fail, so it is tried again.
    std::error_code ec;
    teste::esperarAte([&] { return !fs::remove_all(pasta_, ec) || !ec; }, std::chrono::milliseconds(3000));
  }

  static Dazudir companheira(std::string instrucao, std::int64_t proxima) {
    Dazudir d;
    d.id = "dz1";
    d.nome = "Lia";
    RotinaDaDazudir r;
    r.id = "resumo";
    r.titulo = "Resumo do dia";
    r.instrucao = std::move(instrucao);
    r.onde = "pc";
    r.aparelho = ""; // every computer of the account
    r.quando = nlohmann::ordered_json{{"freq", "diaria"}, {"hora", "08:00"}};
    r.proxima = proxima;
    d.rotinas = {r};
    return d;
  }
  static std::int64_t haSegundos(int s) {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() -
           s;
  }
  void receber(const Dazudir& d, std::optional<std::vector<RotinaDaDazudir>> antes = std::nullopt) {
    DazudirsEstado::instance().dazudirs = {d};
    base::rodar(RotinasNoPc::sincronizar(d, std::move(antes)));
  }
  void verificar() {
    base::rodar(Automacoes::instance().verificarVencidas());
    teste::esvaziar();
  }

  // The routine the approval test's companion has, approved here.
  void aprovar(const std::string& id, const std::string& instrucao) {
    base::rodar(AprovacoesDasRotinas::instance().aprovar("conta-1", id, instrucao));
  }

  fs::path pasta_;
  bool primeiroPlano_ = false;
  std::exception_ptr falhaDaAtividade_;
  std::vector<AvisoDaRotina> avisos_;
  std::vector<std::pair<std::string, AtividadeDaDazudir>> atividades_;
  std::vector<Automacao> rodadas_;
  std::vector<Pergunta> perguntas_;
};

} // namespace teste_rotinas
