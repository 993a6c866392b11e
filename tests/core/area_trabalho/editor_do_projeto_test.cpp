// What the editor keeps beyond one file: scroll offsets per conversation,
// project and path; the minimap's sampled bars; the diff panel's rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/area_trabalho/editor_do_projeto.hpp"

using namespace zerezi;
using namespace zerezi::area_trabalho;

TEST(EditorDoProjeto, OffsetsAreKeptPerConversationProjectAndPath) {
  const auto chave = chavePosicao("c1", "local||0|/p|eu", "/p/a.c");
  EXPECT_EQ(chave, "c1|local||0|/p|eu|/p/a.c");
  PosicoesDoEditor::guardar(chave, {.vertical = 420, .horizontal = 16});
  ASSERT_TRUE(PosicoesDoEditor::ler(chave));
  EXPECT_EQ(PosicoesDoEditor::ler(chave)->vertical, 420);
  EXPECT_EQ(PosicoesDoEditor::ler(chave)->horizontal, 16);
  for (const auto& outra : {chavePosicao("c2", "local||0|/p|eu", "/p/a.c"), chavePosicao("", "local||0|/p|eu", "/p/a.c"),
                            chavePosicao("c1", "ssh|h|22|/p|eu", "/p/a.c"), chavePosicao("c1", "local||0|/p|eu", "/p/b.c")})
    EXPECT_FALSE(PosicoesDoEditor::ler(outra)) << outra;
  PosicoesDoEditor::guardar(chave, {.vertical = 0, .horizontal = 0});
  EXPECT_EQ(PosicoesDoEditor::ler(chave)->vertical, 0) << "a later offset replaces the earlier";
}

TEST(EditorDoProjeto, TheMinimapSamplesAtMostNinetyLinesAndClampsTheirBars) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::vector<double> barras;
  };
  std::string cem, noventa;
  for (int i = 0; i < 100; ++i) cem += std::string(std::size_t(i % 50), 'x') + "\n"; // 101 lines, the last empty
  for (int i = 0; i < 90; ++i) noventa += std::string(i ? "\n" : "") + "ab";
  std::vector<double> deCem;
  for (int i = 0; i < 101; i += 2) deCem.push_back(std::clamp((i < 100 ? i % 50 : 0) * 1.15, 5.0, 54.0));
  const Caso casos[] = {
      {"empty text: one short bar", "", {5.0}},
      {"trailing blanks do not count", "abcdefgh   \t\r\nx", {8 * 1.15, 5.0}},
      {"characters, not bytes", "ãããããããã", {8 * 1.15}},
      {"a long line stops at 54", std::string(200, 'y'), {54.0}},
      {"ninety lines: every one", noventa, std::vector<double>(90, 5.0)},
      {"past ninety: every second", cem, deCem},
  };
  for (const Caso& c : casos) {
    const auto r = barrasDoMinimapa(c.texto);
    ASSERT_EQ(r.size(), c.barras.size()) << c.nome;
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_DOUBLE_EQ(r[i], c.barras[i]) << c.nome << " bar " << i;
  }
  std::string muitas;
  for (int i = 0; i < 1000; ++i) muitas += "linha\n";
  EXPECT_LE(barrasDoMinimapa(muitas).size(), 90u);
}

TEST(EditorDoProjeto, DiffRowsCarryBothNumbersAndTheSignOfTheirKind) {
  const auto diff = DiffProfissional::criar("um\ndois\ntres\n", "um\nDOIS\ntres\nquatro\n");
  std::vector<std::string> linhas;
  for (const auto& h : diff.hunks)
    for (const auto& l : h.linhas) linhas.push_back(linhaDoPainelDiff(l));
  const std::vector<std::string> esperadas{"   1    1    um", "   2       - dois", "        2  + DOIS", "   3    3    tres",
                                           "        4  + quatro"};
  EXPECT_EQ(linhas, esperadas);
  EXPECT_EQ(linhaDoPainelDiff({.tipo = TipoLinhaDoDiff::movidaPara, .texto = "x\r\n", .numeroDepois = 12}),
            "       12  + x");
  EXPECT_EQ(linhaDoPainelDiff({.tipo = TipoLinhaDoDiff::movidaDe, .texto = "x", .numeroAntes = 1234}), "1234       - x");
}

TEST(EditorDoProjeto, TheCaretsPlaceCountsLineFeedsAndUtf16Units) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::size_t cursor;
    PosicaoNoEditor esperada;
  };
  const Caso casos[] = {
      {"empty text", "", 0, {1, 1, 1, 0}},
      {"start of the second line", "ab\ncd", 3, {2, 1, 2, 5}},
      {"inside the second line", "ab\ncd", 4, {2, 2, 2, 5}},
      {"a final line feed opens one more line", "a\n", 2, {2, 1, 2, 2}},
      {"past the end stands at the end", "ab\ncd", 99, {2, 3, 2, 5}},
      {"an astral character is two units", "\U0001F600x", 1, {1, 3, 1, 3}},
      {"accents are one unit", "ção\n", 3, {1, 4, 2, 4}},
      {"a carriage return is a character, not a line end", "a\r\nb\rc", 5, {2, 3, 2, 6}},
  };
  for (const Caso& c : casos) {
    const auto r = posicaoNoEditor(c.texto, c.cursor);
    EXPECT_EQ(r.linha, c.esperada.linha) << c.nome;
    EXPECT_EQ(r.coluna, c.esperada.coluna) << c.nome;
    EXPECT_EQ(r.linhas, c.esperada.linhas) << c.nome;
    EXPECT_EQ(r.tamanho, c.esperada.tamanho) << c.nome;
  }
}
