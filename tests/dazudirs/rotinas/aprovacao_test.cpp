// A companion routine that reaches this computer from the account, through
// the automation store and the engine's gate: it runs nothing until the
// person approved it here, and is asked about again when its instruction
// changes or its approval is withdrawn.
#include "tests/comum/arquivos.hpp"
#include "tests/dazudirs/rotinas/apoio_rotinas.hpp"

namespace {

using namespace teste_rotinas;
using Aprovacao = RotinasTeste;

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

TEST_F(Aprovacao, AWithdrawnApprovalIsListedNoMoreAndAskedForAgainBeforeTheNextRun) {
  const Dazudir d = companheira("Resuma o dia", haSegundos(60));
  receber(d);
  const std::string id = "dazudir:dz1:resumo";
  auto& aprovacoes = AprovacoesDasRotinas::instance();
  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return perguntas_.size() == 1; }));
  perguntas_[0].resposta->cumprir(true);
  ASSERT_TRUE(teste::esperarAte([&] { return rodadas_.size() == 1; }));
  base::rodar(Automacoes::instance().registrarConclusao("tarefa-1", "terminou"));
  base::rodar(aprovacoes.aprovar("conta-1", "dazudir:dz1:outra", "Outra"));
  EXPECT_EQ(base::rodar(aprovacoes.aprovadasDe("conta-1")), (std::vector<std::string>{"dazudir:dz1:outra", id}));
  EXPECT_TRUE(base::rodar(aprovacoes.aprovadasDe("conta-2")).empty());

  int avisos = 0;
  const auto ouvinte = aprovacoes.adicionarOuvinte([&] { ++avisos; });
  base::rodar(aprovacoes.retirar("conta-1", id));
  aprovacoes.removerOuvinte(ouvinte);
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(base::rodar(aprovacoes.aprovadasDe("conta-1")), (std::vector<std::string>{"dazudir:dz1:outra"}));
  // Withdrawn from this computer's file, not only from this run of the app.
  const std::string guardado = teste::lerArquivo(AprovacoesDasRotinas::arquivo("conta-1"));
  EXPECT_EQ(guardado.find(id), std::string::npos) << guardado;
  EXPECT_NE(guardado.find("dazudir:dz1:outra"), std::string::npos) << guardado;

  // Due again with the same instruction: asked again, and nothing runs meanwhile.
  receber(companheira("Resuma o dia", haSegundos(30)), d.rotinas);
  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return perguntas_.size() == 2; }));
  EXPECT_EQ(perguntas_[1].pedido.instrucao, "Resuma o dia");
  verificar();
  EXPECT_EQ(rodadas_.size(), 1u);
  perguntas_[1].resposta->cumprir(true);
  ASSERT_TRUE(teste::esperarAte([&] { return rodadas_.size() == 2; }));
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
