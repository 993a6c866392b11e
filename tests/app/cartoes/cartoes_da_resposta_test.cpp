#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace zerezi;
using namespace zerezi::cartoes;

namespace {

AcaoDaIa acaoDaResposta(const std::string& ferramenta, bool ok = true, std::optional<std::int64_t> apos = std::nullopt,
              const std::string& detalhe = "", const std::string& diferenca = "") {
  AcaoDaIa::Campos c;
  c.ferramenta = ferramenta;
  c.rotulo = ferramenta;
  c.ok = ok;
  c.aposTexto = apos;
  c.detalhe = detalhe;
  c.diferenca = diferenca;
  return AcaoDaIa(c);
}

ExecucaoDaTarefa execucaoDaResposta(const std::string& json) {
  auto e = ExecucaoDaTarefa::fromJson(json);
  EXPECT_TRUE(e) << json;
  return e.value_or(ExecucaoDaTarefa{});
}

const char* kProva =
    R"("comprovante":{"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":2,"falhas":[],"pendencias":[]})";

using Par = std::pair<std::int64_t, std::int64_t>;

} // namespace

TEST(BlocosIntercalados, GroupByPlaceWithinTheTextAndSkipBlankRunningLabels) {
  const std::vector<AcaoDaIa> acoes{acaoDaResposta("a", true, 5), acaoDaResposta("b", true, std::nullopt), acaoDaResposta("c", true, 5),
                                    acaoDaResposta("d", true, 99), acaoDaResposta("e", true, -3)};
  const auto blocos = blocosDeAcoesIntercaladas(acoes, {{5, "  rodando  "}, {2, "   "}, {0, "lendo"}}, 20);
  ASSERT_EQ(blocos.size(), 3u);
  EXPECT_EQ(blocos[0].aposTexto, 0);
  ASSERT_EQ(blocos[0].acoes.size(), 1u);
  EXPECT_EQ(blocos[0].acoes[0].ferramenta(), "e");
  EXPECT_EQ(blocos[0].emCurso, std::vector<std::string>{"lendo"});
  EXPECT_EQ(blocos[1].aposTexto, 5);
  ASSERT_EQ(blocos[1].acoes.size(), 2u);
  EXPECT_EQ(blocos[1].acoes[1].ferramenta(), "c");
  EXPECT_EQ(blocos[1].emCurso, std::vector<std::string>{"rodando"});
  // Without a place, and past the end: after the text.
  EXPECT_EQ(blocos[2].aposTexto, 20);
  EXPECT_EQ(blocos[2].acoes.size(), 2u);
}

TEST(CartaoDeFerramentas, HeaderCountsToolsFailuresAndWhatRuns) {
  struct Caso {
    const char* oque;
    std::vector<AcaoDaIa> acoes;
    std::vector<std::string> emCurso;
    bool aberto;
    std::string titulo, detalhe;
    bool erro;
    std::string icone;
    bool girando;
  };
  const Caso casos[] = {
      {"one finished", {acaoDaResposta("ler_arquivo")}, {}, false, "1 ferramenta", "", false, "ler_arquivo", false},
      {"two finished", {acaoDaResposta("a"), acaoDaResposta("b")}, {}, false, "2 ferramentas", "", false, "", false},
      {"running, closed", {acaoDaResposta("a"), acaoDaResposta("b")}, {"Lendo x"}, false, "Usando 3 ferramentas", "Lendo x...", false, "", true},
      {"running, open", {acaoDaResposta("a"), acaoDaResposta("b")}, {"Lendo x"}, true, "Usando 3 ferramentas", "", false, "", false},
      {"two of three failed", {acaoDaResposta("a", false), acaoDaResposta("b"), acaoDaResposta("c", false)}, {}, false, "3 ferramentas", "2 falhas", true, "", false},
      {"one failure", {acaoDaResposta("a", false)}, {}, true, "1 ferramenta", "1 falha", true, "a", false},
  };
  for (const auto& c : casos) {
    const auto cab = cabecalhoDasFerramentas(c.acoes, c.emCurso, c.aberto);
    EXPECT_EQ(cab.titulo, c.titulo) << c.oque;
    EXPECT_EQ(cab.detalhe, c.detalhe) << c.oque;
    EXPECT_EQ(cab.detalheDeErro, c.erro) << c.oque;
    EXPECT_EQ(cab.ferramentaDoIcone, c.icone) << c.oque;
    EXPECT_EQ(cab.iconeEmCurso, c.girando) << c.oque;
  }
}

TEST(LinhaEmCurso, CountTakesNineMillisecondsALineWithinItsBounds) {
  EXPECT_EQ(duracaoDaContagemMs(0, 1000), 1450);
  EXPECT_EQ(duracaoDaContagemMs(40, 50), 410);
  EXPECT_EQ(duracaoDaContagemMs(50, 51), 380);
  EXPECT_EQ(duracaoDaContagemMs(51, 50), 380);
  EXPECT_EQ(duracaoDaContagemMs(0, 999999999), 1450);
  EXPECT_EQ(alvoDaContagem(std::nullopt), 0);
  EXPECT_EQ(alvoDaContagem(Escrevendo{"a.txt", -5}), 0);
  EXPECT_EQ(alvoDaContagem(Escrevendo{"a.txt", 5000000000}), 999999999);
}

TEST(CartaoDeEdicoes, TotalsSumThePlusMinusPairsAndIgnoreOtherText) {
  EXPECT_EQ(linhasDaDiferenca("+12 -3"), Par(12, 3));
  EXPECT_EQ(linhasDaDiferenca("novo +0 -0"), Par(0, 0));
  EXPECT_EQ(linhasDaDiferenca("+x -3"), Par(0, 0));
  EXPECT_EQ(linhasDaDiferenca("+99999999999999999999 -2"), Par(0, 2));
  const std::vector<AcaoDaIa> edicoes{acaoDaResposta("editar_arquivo", true, {}, "a", "+12 -3"),
                                      acaoDaResposta("editar_arquivo", true, {}, "b", "+1 -0"),
                                      acaoDaResposta("escrever_arquivo", true, {}, "c", "criado")};
  EXPECT_EQ(totaisDasEdicoes(edicoes), Par(13, 3));
  EXPECT_EQ(tituloDasEdicoes(1), "Editou 1 arquivo");
  EXPECT_EQ(tituloDasEdicoes(7), "Editou 7 arquivos");
}

TEST(CartaoDeEdicoes, ShowMoreAndInlineReviewDecideTheRowsAndLabels) {
  EstadoDasEdicoes e;
  EXPECT_EQ(e.visiveis(7), 4u);
  EXPECT_EQ(e.visiveis(3), 3u);
  EXPECT_TRUE(e.temBotaoDeMais(7));
  EXPECT_FALSE(e.temBotaoDeMais(4));
  EXPECT_EQ(e.rotuloDeMais(7), "Mostrar mais 3 arquivos");
  e.alternarMais();
  EXPECT_EQ(e.visiveis(7), 7u);
  EXPECT_EQ(e.rotuloDeMais(7), "Recolher arquivos");
  e.alternarMais();
  EXPECT_EQ(e.visiveis(7), 4u);

  // Without the review dialog "Revisar" opens everything, then "Recolher".
  EXPECT_EQ(e.rotuloDeRevisar(false), "Revisar");
  e.alternarRevisao();
  EXPECT_TRUE(e.aberto);
  EXPECT_TRUE(e.todos);
  EXPECT_EQ(e.rotuloDeRevisar(false), "Recolher");
  EXPECT_EQ(e.rotuloDeRevisar(true), "Revisar");
  e.alternarRevisao();
  EXPECT_FALSE(e.revisao);
  EXPECT_EQ(e.visiveis(7), 7u) << "turning the review off leaves every file listed";
  // "Recolher arquivos" during review ends it too.
  e.alternarRevisao();
  e.alternarMais();
  EXPECT_FALSE(e.revisao);
  EXPECT_FALSE(e.todos);
}

TEST(LinhaDeAcao, OnlySuccessfulEditsOfPageFilesCanBeTested) {
  struct Caso {
    AcaoDaIa acao;
    bool edicao;
    bool pode;
  };
  const Caso casos[] = {
      {acaoDaResposta("editar_arquivo", true, {}, " /p/site/index.PHP "), true, true},
      {acaoDaResposta("editar_arquivo", true, {}, "C:\\site\\a.svg"), true, true},
      {acaoDaResposta("editar_arquivo", false, {}, "/p/index.html"), true, false},
      {acaoDaResposta("editar_arquivo", true, {}, "/p/app.js"), true, false},
      {acaoDaResposta("editar_arquivo", true, {}, "/p.html/leiame"), true, false},
      {acaoDaResposta("ler_arquivo", true, {}, "/p/index.html"), false, false},
  };
  for (const auto& c : casos) EXPECT_EQ(podeTestar(c.acao, c.edicao), c.pode) << c.acao.detalhe();
}

// The fault mended: the words and paths before a work-area path on its line
// used to be swallowed with it.
TEST(CaminhoDeArea, ReplacesOnlyTheWorkAreaPath) {
  const std::string area = "Área temporária do Zerezi → Projeto/";
  struct Caso {
    const char* entrada;
    std::string saida;
  };
  const Caso casos[] = {
      {"Editou /home/ana/.zerezi/areas_de_tarefa/t-123/src/a.html", "Editou " + area + "src/a.html"},
      {"/home/ana/.zerezi/areas_de_tarefa/t-123/src/a.html", area + "src/a.html"},
      {"C:\\Users\\Ana\\AREAS_DE_TAREFA\\t1\\src\\b.php", area + "src\\b.php"},
      {"cp /tmp/x /home/ana/areas_de_tarefa/t/y", "cp /tmp/x " + area + "y"},
      {"veja e/ou /home/Ana Silva/areas_de_tarefa/t/z.txt", "veja e/ou " + area + "z.txt"},
      {"a: '/srv/areas_de_tarefa/t/a' e \"/srv/areas_de_tarefa/u/b\"", "a: '" + area + "a' e \"" + area + "b\""},
      {"linha 1\n/srv/areas_de_tarefa/t/a\nlinha 3", "linha 1\n" + area + "a\nlinha 3"},
      {"nada aqui /srv/projeto/src", "nada aqui /srv/projeto/src"},
  };
  for (const auto& c : casos) EXPECT_EQ(caminhoDeAreaParaExibicao(c.entrada), c.saida) << c.entrada;

  // A long output line of many paths and blanks, none of a work area.
  std::string longa;
  for (int i = 0; i < 700; ++i) longa += i % 3 ? "/pasta" : " x /y";
  EXPECT_EQ(caminhoDeAreaParaExibicao(longa), longa);
}

TEST(CartaoDeTarefa, AShownConclusionStaysAndAProofConcludes) {
  auto e = EtapaDoCartao::de(execucaoDaResposta(R"({"etapa":"executando"})"));
  EXPECT_EQ(e.etapaVisual, "executando");
  EXPECT_FALSE(e.conclusaoVista);
  e.receber(execucaoDaResposta(R"({"etapa":"verificando"})"));
  EXPECT_EQ(e.etapaVisual, "verificando");
  e.receber(execucaoDaResposta(R"({"etapa":"concluida"})"));
  EXPECT_EQ(e.etapaVisual, "concluida");
  e.receber(execucaoDaResposta(R"({"etapa":"executando"})"));
  EXPECT_EQ(e.etapaVisual, "concluida");

  EXPECT_TRUE(EtapaDoCartao::de(execucaoDaResposta(R"({"etapa":"desfeita"})")).conclusaoVista);
  const auto comProva = execucaoDaResposta(std::string(R"({"etapa":"verificando",)") + kProva + "}");
  EXPECT_EQ(etapaEfetiva(comProva), "concluida");
  EXPECT_TRUE(etapaFinal(comProva));
  EXPECT_EQ(etapaEfetiva(execucaoDaResposta(R"({"etapa":"verificando","comprovante":{"estado":"concluida"}})")), "verificando");
}

TEST(MensagemMemo, AFinishedMessageIsDrawnAgainOnlyWhenItsSignatureChanges) {
  MensagemMemo memo;
  EXPECT_TRUE(memo.precisaConstruir("a", true));
  EXPECT_TRUE(memo.precisaConstruir("a", true)) << "streaming: every build";
  EXPECT_TRUE(memo.precisaConstruir("a", false)) << "the cache was left alone while streaming";
  EXPECT_FALSE(memo.precisaConstruir("a", false));
  EXPECT_TRUE(memo.precisaConstruir("b", false));
  EXPECT_FALSE(memo.precisaConstruir("b", false));
}

class ToolCardsDefault : public teste::EstadoTeste {};

TEST_F(ToolCardsDefault, FinishedToolCardsStartClosedUnlessTheSettingSaysOtherwise) {
  EXPECT_FALSE(ferramentasAbertasPorPadrao(*store)) << "absent counts as collapse";
  base::rodar(store->setRecolherFerramentasConcluidas(false));
  EXPECT_TRUE(ferramentasAbertasPorPadrao(*store));
  base::rodar(store->setRecolherFerramentasConcluidas(true));
  EXPECT_FALSE(ferramentasAbertasPorPadrao(*store));
}
