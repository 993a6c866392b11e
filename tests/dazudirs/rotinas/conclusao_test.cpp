// The end of a routine's or mission's run: the report (notice, activity,
// logbook), then the store's record, once per task.
#include <filesystem>

#include "core/registro_da_tarefa/tarefa.hpp"
#include "dazudirs/diario.hpp"
#include "dazudirs/missoes.hpp"
#include "tests/dazudirs/rotinas/apoio_rotinas.hpp"

namespace {

using namespace teste_rotinas;
using Conclusao = RotinasTeste;

Automacao rodando(std::string id, std::string tarefa, bool atrasada = false) {
  Automacao a = automacaoDoResumo(std::move(id), std::move(tarefa));
  a.executando = true;
  a.atrasada = atrasada;
  return a;
}

Tarefa tarefa(std::string id, EstadoTarefa estado, std::string filha = {}) {
  Tarefa t;
  t.id = std::move(id);
  t.estado = estado;
  t.conversaFilhaId = std::move(filha);
  return t;
}

TEST_F(Conclusao, ARoutinesEndIsNoticedReportedAndRecorded) {
  DazudirsEstado::instance().dazudirs = {companheira("Resuma o dia", 0)};
  struct Caso {
    const char* oque;
    EstadoTarefa estado;
    bool primeiroPlano;
    bool atrasada;
    std::vector<std::string> aviso; // none expected when empty
    std::vector<std::string> atividades;
    const char* estadoDaAtividade;
  };
  const Caso casos[] = {
      {"done", EstadoTarefa::terminou, false, false, {"Resumo do dia", "Concluída"}, {"Resumo do dia"}, "ok"},
      {"failed", EstadoTarefa::falhou, false, false, {"Resumo do dia", "Falhou"}, {"Resumo do dia"}, "erro"},
      {"window in front", EstadoTarefa::terminou, true, false, {}, {"Resumo do dia"}, "ok"},
      {"late run",
       EstadoTarefa::terminou,
       true,
       true,
       {},
       {"Rodou depois que o computador ligou", "Resumo do dia"},
       "ok"},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string id = "t" + std::to_string(++n);
    Automacoes::instance().esvaziarParaTestes();
    Automacoes::instance().incluirParaTestes(rodando("dazudir:dz1:resumo", id, c.atrasada));
    avisos_.clear();
    atividades_.clear();
    primeiroPlano_ = c.primeiroPlano;
    base::rodar(DazudirsEstado::instance().finalizarTarefaDaRotina(tarefa(id, c.estado)));

    if (c.aviso.empty()) {
      EXPECT_TRUE(avisos_.empty()) << c.oque;
    } else {
      ASSERT_EQ(avisos_.size(), 1u) << c.oque;
      EXPECT_EQ(avisos_[0].titulo, c.aviso[0]) << c.oque;
      EXPECT_EQ(avisos_[0].texto, c.aviso[1]) << c.oque;
      EXPECT_EQ(avisos_[0].remetente, "Lia");
      EXPECT_EQ(avisos_[0].chave, "dazudir:dz1");
      EXPECT_EQ(avisos_[0].icone, "assets/dazudirs/bit-retrato.webp");
      EXPECT_EQ(avisos_[0].conversaId, "conversa-dz1");
    }
    std::vector<std::string> titulos;
    for (const auto& [dz, x] : atividades_) {
      titulos.push_back(x.titulo);
      EXPECT_EQ(dz, "dz1");
      EXPECT_EQ(x.tipo, "rotina");
      EXPECT_EQ(x.onde, "pc");
      EXPECT_EQ(x.estado, c.estadoDaAtividade) << c.oque;
      EXPECT_GT(x.quando, 1'700'000'000);
    }
    EXPECT_EQ(titulos, c.atividades) << c.oque;
    const auto a = Automacoes::instance().porId("dazudir:dz1:resumo");
    EXPECT_FALSE(a->executando) << c.oque;
    EXPECT_EQ(a->ultimoEstado, zerezi::nomeDoEstado(c.estado)) << c.oque;
    EXPECT_FALSE(a->atrasada) << c.oque;
  }
  EXPECT_TRUE(DazudirsEstado::instance().finalizacoesEmCurso.empty());
}

TEST_F(Conclusao, AFileSystemFailureOfTheReportLeavesTheRunForTheRecoveryAndOthersDoNot) {
  DazudirsEstado::instance().dazudirs = {companheira("Resuma o dia", 0)};
  Automacoes::instance().incluirParaTestes(rodando("dazudir:dz1:resumo", "t1"));
  falhaDaAtividade_ =
      std::make_exception_ptr(fs::filesystem_error("disco cheio", std::make_error_code(std::errc::no_space_on_device)));
  EXPECT_THROW(base::rodar(DazudirsEstado::instance().finalizarTarefaDaRotina(tarefa("t1", EstadoTarefa::terminou))),
               fs::filesystem_error);
  EXPECT_TRUE(Automacoes::instance().porId("dazudir:dz1:resumo")->executando);
  EXPECT_TRUE(DazudirsEstado::instance().finalizacoesEmCurso.empty()) << "a failed one may be tried again";

  falhaDaAtividade_ = std::make_exception_ptr(std::runtime_error("sem conexão"));
  base::rodar(DazudirsEstado::instance().finalizarTarefaDaRotina(tarefa("t1", EstadoTarefa::terminou)));
  EXPECT_FALSE(Automacoes::instance().porId("dazudir:dz1:resumo")->executando);

  // The person's own automations end through the same path.
  Automacao daPessoa = rodando("auto-1", "t2");
  daPessoa.dazudirId.clear();
  Automacoes::instance().incluirParaTestes(daPessoa);
  falhaDaAtividade_ = nullptr;
  atividades_.clear();
  avisos_.clear();
  base::rodar(DazudirsEstado::instance().finalizarTarefaDaRotina(tarefa("t2", EstadoTarefa::parada)));
  EXPECT_EQ(Automacoes::instance().porId("auto-1")->ultimoEstado, "parada");
  EXPECT_TRUE(atividades_.empty());
  EXPECT_TRUE(avisos_.empty());
}

TEST_F(Conclusao, AMissionRoundWritesTheLogbookAndItsOwnNoticeAndTheNextRoundStartsFromIt) {
  Dazudir d = companheira("Resuma o dia", 0);
  d.objetivos = {Objetivo{.id = "o1", .texto = "Organizar as fotos de 2026"}};
  const RotinaDaDazudir missao = MissoesDaDazudir::rotinaDaMissao(d.objetivos[0]);
  d.rotinas = {missao};
  DazudirsEstado::instance().dazudirs = {d};
  primeiroPlano_ = true;
  const std::string id = "dazudir:dz1:" + missao.id;
  std::map<std::string, std::string> respostas = {
      {"filha-1", "Separei 40 fotos por mês.\n\nPróximo passo: revisar a pasta de março"},
      {"filha-2", "Tentei, mas [MISSAO_CONCLUIDA] a pasta sumiu.\nnext STEP： procurar a pasta"},
  };
  RotinasNoPc::ganchos().ultimaResposta = [&](std::string conversa) -> base::Tarefa<std::string> {
    co_return respostas[conversa];
  };

  Automacao a = rodando(id, "t1");
  a.titulo = missao.titulo;
  a.instrucao = missao.instrucao;
  Automacoes::instance().incluirParaTestes(a);
  base::rodar(DazudirsEstado::instance().finalizarTarefaDaRotina(tarefa("t1", EstadoTarefa::terminou, "filha-1")));
  ASSERT_EQ(avisos_.size(), 1u) << "the mission's notice, also with the window in front";
  EXPECT_EQ(avisos_[0].texto, "Rodada da missão concluída");
  EXPECT_EQ(avisos_[0].titulo, "Missão: Organizar as fotos de 2026");

  const std::string instrucao = base::rodar(MissoesDaDazudir::instrucao(*Automacoes::instance().porId(id)));
  EXPECT_TRUE(instrucao.starts_with(missao.instrucao + "\n\nDIÁRIO DE BORDO LOCAL (checkpoint; não repita o que já "
                                                       "está confirmado):\n"))
      << instrucao;
  EXPECT_TRUE(instrucao.ends_with(": Separei 40 fotos por mês.\n\nPróximo passo: revisar a pasta de março\n"
                                  "Próximo passo: revisar a pasta de março"))
      << instrucao;

  // The marker in a failed round closes nothing.
  Automacoes::instance().esvaziarParaTestes();
  Automacoes::instance().incluirParaTestes(rodando(id, "t2"));
  base::rodar(DazudirsEstado::instance().finalizarTarefaDaRotina(tarefa("t2", EstadoTarefa::falhou, "filha-2")));
  ASSERT_EQ(avisos_.size(), 2u);
  EXPECT_EQ(avisos_[1].texto, "A missão precisa de atenção");
  const auto caderno = base::rodar(MissoesDaDazudir::diario().ler("conta-1", "dz1"));
  ASSERT_EQ(caderno.entradas.size(), 2u);
  EXPECT_EQ(caderno.entradas[0].proximo, "revisar a pasta de março");
  EXPECT_EQ(caderno.entradas[1].proximo, "procurar a pasta");
  EXPECT_EQ(caderno.entradas[1].resumo, "Tentei, mas  a pasta sumiu.\nnext STEP： procurar a pasta");
  EXPECT_FALSE(caderno.entradas[1].concluida);
  EXPECT_EQ(caderno.entradas[1].objetivo, "o1");
  EXPECT_EQ(atividades_.size(), 2u) << "each round is in the activity too";
  EXPECT_TRUE(MissoesDaDazudir::podeExecutar(*Automacoes::instance().porId(id)));

  // Once the objective is gone the mission may not run.
  DazudirsEstado::instance().dazudirs[0].objetivos.clear();
  EXPECT_FALSE(MissoesDaDazudir::podeExecutar(*Automacoes::instance().porId(id)));
  EXPECT_THROW(base::rodar(MissoesDaDazudir::instrucao(*Automacoes::instance().porId(id))), ErroDaMissao);
}

TEST_F(Conclusao, TheNextStepIsReadFromTheAnswerInEveryLanguage) {
  struct Caso {
    const char* resposta;
    bool concluida;
    const char* passo;
  };
  const Caso casos[] = {
      {"Fiz a primeira parte. Próximo passo: revisar a planilha", false, "revisar a planilha"},
      {"ok\nproximo PASSO:   ligar\n  para o banco  ", false, "ligar\n  para o banco"},
      {"Done. next STEP：call the bank", false, "call the bank"},
      {"Listo. Próximo paso: llamar", false, "llamar"},
      {"完了。次の手順: 確認する", false, "確認する"},
      {"Sem rótulo algum.", false, "Continuar do último checkpoint confirmado."},
      {"Próximo passo:   ", false, "Continuar do último checkpoint confirmado."},
      {"Tudo pronto [MISSAO_CONCLUIDA]", true, "Concluída"},
  };
  for (const auto& c : casos) EXPECT_EQ(MissoesDaDazudir::proximoPasso(c.resposta, c.concluida), c.passo) << c.resposta;

  std::string longo(100, 'a');
  longo.replace(0, 2, "é"); // 99 code points
  const auto r = MissoesDaDazudir::rotinaDaMissao(Objetivo{.id = "o9", .texto = longo});
  EXPECT_EQ(r.id, "missao_o9");
  EXPECT_EQ(r.titulo, "Missão: " + apararDiario(longo, 70));
  EXPECT_EQ(r.titulo.size(), std::string("Missão: ").size() + 71) << "70 code points, the first of two bytes";
  EXPECT_NE(r.instrucao.find("Trabalhe no objetivo: " + longo + "."), std::string::npos);
  EXPECT_EQ(r.quando.json().dump(), R"({"freq":"intervalo","minutos":120})");
  EXPECT_EQ(r.onde, "pc");
  EXPECT_EQ(r.aparelho, "pc-aqui");
  EXPECT_EQ(RotinasNoPc::intervalo(r), 120);
}

} // namespace
