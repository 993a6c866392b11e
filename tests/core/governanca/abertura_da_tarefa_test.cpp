// Opening a task record from the words of a request, and recording actions.
#include <gtest/gtest.h>

#include "core/governanca/conclusao/conclusao_deterministica.hpp"

namespace {

using zerezi::AcaoDaIa;
using zerezi::ConclusaoDeterministica;

AcaoDaIa acao(std::string ferramenta, bool ok, std::string detalhe = {}, std::string saida = {}) {
  AcaoDaIa::Campos c;
  c.ferramenta = std::move(ferramenta);
  c.rotulo = "Rótulo " + c.ferramenta;
  c.ok = ok;
  c.detalhe = std::move(detalhe);
  c.saida = std::move(saida);
  return AcaoDaIa(std::move(c));
}

struct CasoDeAbertura {
  const char* pedido;
  bool abre;
  bool exigeAlteracao;
};

TEST(AberturaDaTarefa, AnOrderInCodeModeOpensARecordAndAPermissionOrQuestionDoesNot) {
  const CasoDeAbertura casos[] = {
      {"Crie um arquivo README", true, true},
      {"Pode criar um arquivo README?", false, false},
      {"Você pode criar o arquivo.", false, false},
      {"Você pode criar o arquivo. Crie também o teste.", true, true},
      {"Rode os testes", true, false},
      {"Analise o projeto e prossiga", false, false},
      {"Prossiga", true, false},
      {"can you build it", true, false},
      {"agora arruma o layout", true, true},
      {"CORRIJA o bug do login", true, true},
      {"O que você acha da arquitetura", false, false},
      {"", false, false},
  };
  for (const auto& c : casos) {
    const auto e = ConclusaoDeterministica::iniciar(1000, false, true, c.pedido);
    ASSERT_EQ(e.has_value(), c.abre) << c.pedido;
    if (!e) continue;
    EXPECT_EQ(e->etapa, "analisando") << c.pedido;
    EXPECT_TRUE(e->exigeAcao) << c.pedido;
    EXPECT_EQ(e->exigeAlteracao, c.exigeAlteracao) << c.pedido;
    EXPECT_EQ(e->atualizadaEm, 1000);
  }
}

TEST(AberturaDaTarefa, OutsideCodeModeOrInZuModeNothingOpens) {
  EXPECT_FALSE(ConclusaoDeterministica::iniciar(1, true, true, "Crie um arquivo README"));
  EXPECT_FALSE(ConclusaoDeterministica::iniciar(1, false, false, "Crie um arquivo README"));
}

TEST(AberturaDaTarefa, RequestIsNormalisedCutAndQuotedInTheCriteria) {
  const auto e = ConclusaoDeterministica::iniciar(1, false, true, "  Crie\n\n o   teste  ").value();
  EXPECT_EQ(e.pedido, "Crie o teste");
  EXPECT_EQ(e.criterios, (std::vector<std::string>{"Atender ao pedido: Crie o teste",
                                                   "Executar a ação no projeto desta conversa",
                                                   "Verificar o resultado depois da última alteração",
                                                   "Relatar somente o que foi realmente concluído"}));
  const std::string inteiro = "Crie " + std::string(215, 'x');
  EXPECT_EQ(ConclusaoDeterministica::iniciar(1, false, true, inteiro)->pedido, inteiro);
  EXPECT_EQ(ConclusaoDeterministica::iniciar(1, false, true, inteiro + "y")->pedido, inteiro.substr(0, 217) + "…");
}

TEST(AberturaDaTarefa, TheOtherOpenersTakeTheirStageAndDemands) {
  const auto porAlteracao = ConclusaoDeterministica::iniciarPorAlteracao(7, "");
  EXPECT_EQ(porAlteracao.etapa, "planejando");
  EXPECT_EQ(porAlteracao.pedido, "Alteração de arquivo iniciada pela IA");
  EXPECT_FALSE(porAlteracao.exigeAcao);
  EXPECT_TRUE(porAlteracao.exigeAlteracao);
  EXPECT_EQ(porAlteracao.criterios[1], "Proteger o conteúdo anterior antes de cada alteração");
  EXPECT_FALSE(ConclusaoDeterministica::iniciarPorAlteracao(7, "Rode os testes", true).exigeAlteracao);
  EXPECT_TRUE(ConclusaoDeterministica::iniciarPorAlteracao(7, "Corrija o bug", true).exigeAlteracao);

  const auto missao = ConclusaoDeterministica::iniciarPorAcaoDaMissao(7, " ");
  EXPECT_EQ(missao.etapa, "executando");
  EXPECT_EQ(missao.pedido, "Ação iniciada pela IA na missão longa");
  EXPECT_FALSE(missao.exigeAcao);
}

TEST(AberturaDaTarefa, QuestionsAndAnalysesAreConsultations) {
  EXPECT_FALSE(ConclusaoDeterministica::ehConsulta(""));
  EXPECT_TRUE(ConclusaoDeterministica::ehConsulta("O que você acha da arquitetura"));
  EXPECT_TRUE(ConclusaoDeterministica::ehConsulta("Explique este erro"));
  EXPECT_TRUE(ConclusaoDeterministica::ehConsulta("Funciona em Linux?"));
  EXPECT_FALSE(ConclusaoDeterministica::ehConsulta("Corrija o erro. O que você acha?"));
}

TEST(RegistroDaAcao, StageEvidenceAndTheVerificationDemand) {
  auto e = ConclusaoDeterministica::iniciarPorAlteracao(1, "Corrija o bug");
  ConclusaoDeterministica::registrarAcao(e, acao("editar_arquivo", false, "a.ts"), 2);
  EXPECT_EQ(e.etapa, "executando");
  EXPECT_FALSE(e.exigeVerificacao) << "a failed change asks for no test";
  ConclusaoDeterministica::registrarAcao(e, acao("editar_arquivo", true, "a.ts"), 3);
  EXPECT_TRUE(e.exigeVerificacao);
  ConclusaoDeterministica::registrarAcao(e, acao("rodar_comando", true, "npm test"), 4);
  EXPECT_EQ(e.etapa, "verificando");
  EXPECT_TRUE(e.exigeVerificacao) << "it never goes back";
  EXPECT_EQ(e.atualizadaEm, 4);
  EXPECT_EQ(e.evidencias, (std::vector<std::string>{"FALHA · Rótulo editar_arquivo", "OK · Rótulo editar_arquivo",
                                                    "OK · Rótulo rodar_comando"}));
  for (int i = 0; i < 12; ++i) ConclusaoDeterministica::registrarAcao(e, acao("ler_arquivo", true, std::to_string(i)), 5);
  EXPECT_EQ(e.evidencias.size(), 11u);
}

TEST(RegistroDaAcao, AQueriedProcessThatFailedIsAFailureLine) {
  struct Caso {
    const char* saida;
    const char* linha;
  } casos[] = {
      {R"({"estado":"terminou","codigo_saida":2})", "FALHA · Rótulo ver_tarefas"},
      {R"({"estado":"falhou"})", "FALHA · Rótulo ver_tarefas"},
      {R"({"estado":"terminou","codigo_saida":0})", "OK · Rótulo ver_tarefas"},
      {R"({"estado":"terminou","codigo_saida":"2"})", "OK · Rótulo ver_tarefas"},
      {"terminou com 2", "OK · Rótulo ver_tarefas"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ConclusaoDeterministica::evidenciaDaAcao(acao("ver_tarefas", true, "", c.saida)), c.linha) << c.saida;
  EXPECT_EQ(ConclusaoDeterministica::evidenciaDaAcao(acao("rodar_comando", true, "", R"({"estado":"falhou"})")),
            "OK · Rótulo rodar_comando");
}

} // namespace
