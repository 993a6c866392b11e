#include <gtest/gtest.h>

#include <string>

#include "core/markdown/documento_markdown.hpp"
#include "core/markdown/tabela_markdown.hpp"

using namespace zerezi::markdown;

namespace {

using Tipo = Inline::Tipo;

TEST(AnalisarMarkdown, MatematicaEntreBarrasForaDeCodigo) {
  auto d = analisar("área \\(\\pi r^2\\) e `\\(cru\\)`\n\n\\[\n\\sum_i x_i\n\\]\n\n```\n\\(x\\)\n```");
  ASSERT_EQ(d.blocos.size(), 3u);
  const auto& ins = d.blocos[0].paragrafos.at(0).inlines;
  ASSERT_EQ(ins.size(), 4u);
  EXPECT_EQ(ins[1].tipo, Tipo::matematica);
  EXPECT_EQ(ins[1].texto, "\\pi r^2");
  EXPECT_FALSE(ins[1].emBloco);
  EXPECT_EQ(ins[3].tipo, Tipo::codigo);
  EXPECT_EQ(ins[3].texto, "\\(cru\\)");
  EXPECT_EQ(d.blocos[1].tipo, Bloco::Tipo::matematica);
  EXPECT_EQ(d.blocos[1].conteudo, "\\sum_i x_i");
  EXPECT_EQ(d.blocos[2].tipo, Bloco::Tipo::codigo);
  EXPECT_EQ(d.blocos[2].conteudo, "\\(x\\)");
}

TEST(AnalisarMarkdown, EnderecoCruViraLinkSemAPontuacao) {
  auto d = analisar("veja https://a.com/x_(y)). e **[rótulo](https://b.com)**");
  const auto& ins = d.blocos.at(0).paragrafos.at(0).inlines;
  ASSERT_GE(ins.size(), 4u);
  EXPECT_EQ(ins[1].link, "https://a.com/x_(y)");
  EXPECT_TRUE(ins[1].enderecoCru);
  EXPECT_EQ(ins[2].texto, "). e ");
  EXPECT_EQ(ins[3].link, "https://b.com");
  EXPECT_EQ(ins[3].estilos, unsigned(Estilo::negrito));
  EXPECT_FALSE(ins[3].enderecoCru);
}

TEST(AnalisarMarkdown, ListasCitacoesETarefas) {
  auto d = analisar("> citado\n\n3. três\n4. quatro\n   - [x] feito\n\n---\n# Título");
  ASSERT_EQ(d.blocos.size(), 1u);
  const auto& ps = d.blocos[0].paragrafos;
  ASSERT_EQ(ps.size(), 6u);
  EXPECT_EQ(ps[0].citacao, 1);
  EXPECT_EQ(ps[1].marcador, "3. ");
  EXPECT_EQ(ps[2].marcador, "4. ");
  EXPECT_EQ(ps[3].lista, 2);
  EXPECT_EQ(ps[3].tarefa, 2);
  EXPECT_EQ(ps[4].tipo, Paragrafo::Tipo::regua);
  EXPECT_EQ(ps[5].tipo, Paragrafo::Tipo::titulo);
  EXPECT_EQ(ps[5].nivelDoTitulo, 1);
}

TEST(AnalisarMarkdown, HtmlCruFicaTexto) {
  auto d = analisar("<script>x</script> <b>oi</b>");
  EXPECT_EQ(textoSimples(d.blocos.at(0).paragrafos.at(0).inlines), "<script>x</script> <b>oi</b>");
}

TEST(AnalisarMarkdown, ContaCadaAnalise) {
  const auto antes = contagemDeAnalises();
  analisar("a");
  analisar("");
  EXPECT_EQ(contagemDeAnalises(), antes + 2);
}

TEST(TabelaMarkdown, CelulasPartesETextoTabulado) {
  auto d = analisar("| curto | b |\n|:--|--:|\n| " + std::string(36, 'x') + " | `c` **d** |\n| só |\n");
  ASSERT_EQ(d.blocos.size(), 1u);
  const auto& linhas = d.blocos[0].linhas;
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_TRUE(linhas[0].cabecalho);
  EXPECT_FALSE(linhas[1].cabecalho);
  EXPECT_EQ(linhas[0].celulas[0].alinhamento, Alinhamento::esquerda);
  EXPECT_EQ(linhas[0].celulas[1].alinhamento, Alinhamento::direita);
  EXPECT_EQ(linhas[1].celulas[1].texto, "c d");
  EXPECT_EQ(linhas[1].celulas[1].inlines[0].tipo, Tipo::codigo);
  EXPECT_EQ(partesDasColunas(linhas), (std::vector<double>{2.0, 1.0}));

  std::vector<LinhaDaTabela> soltas = {
      {true, {{{}, " a\tb ", {}}, {{}, "c\r\n\nd", {}}}},
      {false, {{{}, std::string(100, 'y'), {}}}},
      {false, {{{}, std::string(9, 'z'), {}}, {{}, "", {}}}},
  };
  EXPECT_EQ(textoTabuladoDaTabela(soltas), "a b\tc d\n" + std::string(100, 'y') + "\n" + std::string(9, 'z') + "\t");
  EXPECT_EQ(partesDasColunas(soltas), (std::vector<double>{3.5, 1.0}));
}

} // namespace
