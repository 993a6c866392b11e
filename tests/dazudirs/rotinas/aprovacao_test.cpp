// A companion routine that reaches this computer from the account, through
// the automation store and the engine's gate: it runs nothing until the
// person approved it here, and is asked about again when its instruction
// changes.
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

namespace fs = std::filesystem;

namespace {

using namespace zerezi;

struct Pergunta {
  PedidoDeAprovacaoDaRotina pedido;
  std::shared_ptr<RespostaCompartilhada<bool>> resposta;
};

class Aprovacao : public ::testing::Test {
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
    e.carregada = false;
    e.restaurandoRotinas = true;
    e.usar({});
    AprovacoesDasRotinas::instance().esquecerParaTestes();
    g_unsetenv("XDG_DATA_HOME");
    fs::remove_all(pasta_);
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

  fs::path pasta_;
  std::vector<Automacao> rodadas_;
  std::vector<Pergunta> perguntas_;
};

TEST_F(Aprovacao, ARoutineFromTheAccountRunsOnlyAfterThePersonApprovedItsInstructionHere) {
  const Dazudir d = companheira("Resuma o dia", haSegundos(60));
  receber(d);
  const auto automacao = Automacoes::instance().porId("dazudir:dz1:resumo");
  ASSERT_TRUE(automacao);
  EXPECT_EQ(automacao->conversaId, "conversa-dz1");
  EXPECT_TRUE(Automacoes::instance().ligadaAqui(automacao->id)) << "the store alone would have run it";

  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return perguntas_.size() == 1; }));
  EXPECT_EQ(perguntas_[0].pedido.dazudir, "Lia");
  EXPECT_EQ(perguntas_[0].pedido.titulo, "Resumo do dia");
  EXPECT_EQ(perguntas_[0].pedido.instrucao, "Resuma o dia");
  EXPECT_TRUE(perguntas_[0].pedido.emTodosOsComputadores);
  verificar();
  EXPECT_TRUE(rodadas_.empty()) << "nothing runs while the question waits";
  EXPECT_EQ(perguntas_.size(), 1u) << "asked once";
  const auto esperando = Automacoes::instance().porId(automacao->id);
  EXPECT_EQ(esperando->execucoes, 0) << "a skipped run is not counted";
  EXPECT_TRUE(esperando->ativa);
  EXPECT_EQ(esperando->ultimoEstado, "") << "nor failed";

  perguntas_[0].resposta->cumprir(true);
  ASSERT_TRUE(teste::esperarAte([&] { return rodadas_.size() == 1; })) << "a yes lets the due run go";
  EXPECT_EQ(rodadas_[0].instrucao, "Resuma o dia");
  EXPECT_TRUE(fs::exists(AprovacoesDasRotinas::arquivo("conta-1")));

  // After a restart the approval is read back from this computer.
  AprovacoesDasRotinas::instance().esquecerParaTestes();
  auto& aprovacoes = AprovacoesDasRotinas::instance();
  EXPECT_TRUE(teste::esperarAte([&] { return aprovacoes.aprovada("conta-1", *automacao) == true; }));
  EXPECT_TRUE(teste::esperarAte([&] { return aprovacoes.aprovada("conta-2", *automacao) == false; }))
      << "another account's approval is its own";
  base::rodar(Automacoes::instance().registrarConclusao("tarefa-1", "terminou"));

  // The account changes the instruction: it waits for a new yes.
  const Dazudir mudada = companheira("Apague a pasta de downloads", haSegundos(30));
  receber(mudada, d.rotinas);
  EXPECT_EQ(Automacoes::instance().porId(automacao->id)->instrucao, "Apague a pasta de downloads");
  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return perguntas_.size() == 2; }));
  EXPECT_EQ(perguntas_[1].pedido.instrucao, "Apague a pasta de downloads");
  perguntas_[1].resposta->cumprir(false);
  verificar();
  verificar();
  EXPECT_EQ(rodadas_.size(), 1u) << "a no runs nothing";
  EXPECT_EQ(perguntas_.size(), 2u) << "and is not asked again in this run of the app";
}

TEST_F(Aprovacao, HeldRoutinesPausedCompanionsAndClosedMissionsAreNotAskedAbout) {
  auto& e = DazudirsEstado::instance();
  Dazudir d = companheira("Resuma o dia", haSegundos(60));
  receber(d);
  const Automacao a = *Automacoes::instance().porId("dazudir:dz1:resumo");
  struct Caso {
    const char* oque;
    std::function<void()> preparar;
    std::function<void()> desfazer;
  };
  const Caso casos[] = {
      {"held", [&] { e.restaurandoRotinas = true; }, [&] { e.restaurandoRotinas = false; }},
      {"no list yet", [&] { e.carregada = false; }, [&] { e.carregada = true; }},
      {"signed out", [&] { e.usar({}); }, [&] { e.usar({.contaAtual = [] { return std::string("conta-1"); }}); }},
      {"paused", [&] { e.dazudirs[0].estado = "pausada"; }, [&] { e.dazudirs[0].estado = "ativa"; }},
      {"not its companion's conversation", [&] { e.conversas["dz1"] = "outra"; },
       [&] { e.conversas["dz1"] = "conversa-dz1"; }},
  };
  for (const auto& c : casos) {
    c.preparar();
    EXPECT_FALSE(e.podeExecutarRotina(a)) << c.oque;
    teste::esvaziar();
    c.desfazer();
  }
  EXPECT_TRUE(perguntas_.empty());

  Automacao missao = a;
  missao.id = "dazudir:dz1:missao_o1";
  e.dazudirs[0].objetivos = {Objetivo{.id = "o1", .texto = "Organizar fotos", .feito = true}};
  EXPECT_FALSE(e.podeExecutarRotina(missao)) << "done objective";
  e.dazudirs[0].objetivos[0].feito = false;
  e.missoesEncerradas["dz1"]["o1"] = "inativa";
  EXPECT_FALSE(e.podeExecutarRotina(missao)) << "closed here";
  e.missoesEncerradas.clear();
  e.dazudirs[0].objetivos.clear();
  EXPECT_FALSE(e.podeExecutarRotina(missao)) << "objective gone";
  teste::esvaziar();
  EXPECT_TRUE(perguntas_.empty());
}

} // namespace
