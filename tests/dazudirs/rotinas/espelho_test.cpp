// A companion's routines mirrored as automations of this computer: made,
// updated as the account changes them, switched and deleted.
#include "tests/dazudirs/rotinas/apoio_rotinas.hpp"

namespace {

using namespace teste_rotinas;
using Espelho = RotinasTeste;

RotinaDaDazudir& rotina(Dazudir& d) { return d.rotinas.at(0); }
Automacao automacao(const std::string& id = "dazudir:dz1:resumo") {
  auto a = Automacoes::instance().porId(id);
  if (!a) throw std::runtime_error("no automation " + id);
  return *a;
}

TEST_F(Espelho, TheAutomationFollowsTheRoutineAndKeepsItsNextRunUnlessTheScheduleChanged) {
  Dazudir d = companheira("Resuma o dia", 0);
  receber(d);
  Automacao a = automacao();
  EXPECT_EQ(a.titulo, "Resumo do dia");
  EXPECT_EQ(a.instrucao, "Resuma o dia");
  EXPECT_EQ(a.conversaId, "conversa-dz1");
  EXPECT_EQ(a.frequencia, FrequenciaAutomacao::diariamente);
  EXPECT_EQ(a.intervaloMinutos, 60);
  EXPECT_EQ(a.aparelhoId, "pc-aqui");
  EXPECT_EQ(a.dazudirId, "dz1");
  EXPECT_TRUE(a.ativa);
  EXPECT_TRUE(a.pendenteSync);
  EXPECT_EQ(a.execucoes, 0);
  EXPECT_EQ(a.revisao, 0);
  const std::int64_t primeira = a.proximaExecucao;
  EXPECT_GT(primeira, Automacoes::instance().agoraMs());

  struct Passo {
    const char* oque;
    std::function<void(Dazudir&)> mudar;
    bool proximaMuda;
  };
  const Passo passos[] = {
      {"title", [](Dazudir& x) { rotina(x).titulo = "Resumo"; }, false},
      {"instruction", [](Dazudir& x) { rotina(x).instrucao = "Resuma a manhã"; }, false},
      {"hour",
       [](Dazudir& x) {
         rotina(x).quando = nlohmann::ordered_json{{"freq", "diaria"}, {"hora", "09:30"}};
       },
       true},
      {"frequency",
       [](Dazudir& x) {
         rotina(x).quando = nlohmann::ordered_json{{"freq", "horaria"}};
       },
       true},
      {"account's next time", [](Dazudir& x) { rotina(x).proxima = 1'900'000'000; }, true},
  };
  for (const auto& p : passos) {
    const Dazudir antes = d;
    const std::int64_t proximaAntes = automacao().proximaExecucao;
    const std::int64_t revisaoAntes = automacao().revisao;
    p.mudar(d);
    receber(d, antes.rotinas);
    a = automacao();
    EXPECT_EQ(a.titulo, rotina(d).titulo) << p.oque;
    EXPECT_EQ(a.instrucao, rotina(d).instrucao) << p.oque;
    EXPECT_EQ(a.proximaExecucao != proximaAntes, p.proximaMuda) << p.oque;
    EXPECT_EQ(a.revisao, revisaoAntes + 1) << p.oque;
  }
  EXPECT_EQ(a.proximaExecucao, 1'900'000'000'000) << "the account's time wins";
  EXPECT_EQ(a.frequencia, FrequenciaAutomacao::aCadaHora);

  const std::int64_t revisao = a.revisao;
  receber(d, d.rotinas);
  EXPECT_EQ(automacao().revisao, revisao) << "nothing changed, nothing updated";
}

TEST_F(Espelho, ARunningAutomationKeepsItsInstructionButFollowsTheSwitch) {
  Dazudir d = companheira("Resuma o dia", haSegundos(60));
  receber(d);
  aprovar("dazudir:dz1:resumo", "Resuma o dia");
  base::rodar(Automacoes::instance().executarAgora("dazudir:dz1:resumo"));
  ASSERT_TRUE(automacao().executando);

  const Dazudir antes = d;
  rotina(d).instrucao = "Outra";
  rotina(d).ativa = false;
  receber(d, antes.rotinas);
  EXPECT_EQ(automacao().instrucao, "Resuma o dia");
  EXPECT_FALSE(automacao().ativa);
}

TEST_F(Espelho, WhatMayNotRunHereEndsSwitchedOffOrDeleted) {
  struct Caso {
    const char* oque;
    std::function<void(Dazudir&)> mudar;
    bool existe;
    bool ativa;
  };
  const Caso casos[] = {
      {"paused companion", [](Dazudir& x) { x.estado = "pausada"; }, true, false},
      {"switched off", [](Dazudir& x) { rotina(x).ativa = false; }, true, false},
      {"runs in the cloud", [](Dazudir& x) { rotina(x).onde = "nuvem"; }, false, false},
      {"bound to another computer", [](Dazudir& x) { rotina(x).aparelho = "pc-outro"; }, false, false},
      {"bound to this one", [](Dazudir& x) { rotina(x).aparelho = "pc-aqui"; }, true, true},
      {"gone", [](Dazudir& x) { x.rotinas.clear(); }, false, false},
  };
  for (const auto& c : casos) {
    Automacoes::instance().esvaziarParaTestes();
    Dazudir d = companheira("Resuma o dia", 0);
    receber(d);
    ASSERT_TRUE(Automacoes::instance().porId("dazudir:dz1:resumo"));
    const Dazudir antes = d;
    c.mudar(d);
    receber(d, antes.rotinas);
    const auto a = Automacoes::instance().porId("dazudir:dz1:resumo");
    EXPECT_EQ(a.has_value(), c.existe) << c.oque;
    if (a) {
      EXPECT_EQ(a->ativa, c.ativa) << c.oque;
    } else {
      EXPECT_TRUE(Automacoes::instance().apagadas.contains("dazudir:dz1:resumo")) << c.oque;
    }
  }

  // A one-time routine that already ran here stays off.
  Automacoes::instance().esvaziarParaTestes();
  Dazudir d = companheira("Resuma o dia", haSegundos(60));
  rotina(d).quando = nlohmann::ordered_json{{"freq", "uma_vez"}};
  receber(d);
  aprovar("dazudir:dz1:resumo", "Resuma o dia");
  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return rodadas_.size() == 1; }));
  base::rodar(Automacoes::instance().registrarConclusao("tarefa-1", "terminou"));
  receber(d, d.rotinas);
  EXPECT_FALSE(automacao().ativa);

  base::rodar(RotinasNoPc::remover("dz1"));
  EXPECT_TRUE(Automacoes::instance().itens().empty());
}

} // namespace
