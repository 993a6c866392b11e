#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/diferencas/diff_de_linhas.hpp"

namespace {

using zerezi::DiffProfissional;
using zerezi::TipoLinhaDoDiff;

std::string linhas(int de, int ate, const std::string& prefixo = "l") {
  std::string r;
  for (int i = de; i <= ate; ++i) r += prefixo + std::to_string(i) + "\n";
  return r;
}

TEST(DiffDeLinhas, TextosIguaisNaoTemHunks) {
  const auto d = DiffProfissional::criar("a\nb\n", "a\nb\n");
  EXPECT_TRUE(d.hunks.empty());
  EXPECT_EQ(d.adicionadas + d.removidas + d.movimentos, 0);
  EXPECT_EQ(d.serializar(), "");
}

TEST(DiffDeLinhas, TrocaDeUmaLinhaComContextoECabecalhoDaRegiao) {
  const std::string antes = linhas(1, 20);
  std::string depois = antes;
  depois.replace(depois.find("l10\n"), 4, "X\n");
  const auto d = DiffProfissional::criar(antes, depois);
  ASSERT_EQ(d.hunks.size(), 1u);
  const auto& h = d.hunks[0];
  EXPECT_EQ(h.cabecalho(), "@@ -10,1 +10,1 @@");
  EXPECT_EQ(h.id, 9);
  ASSERT_EQ(h.linhas.size(), 8u); // 3 + removal + addition + 3
  EXPECT_EQ(h.linhas[3].tipo, TipoLinhaDoDiff::removida);
  EXPECT_EQ(h.linhas[4].tipo, TipoLinhaDoDiff::adicionada);
  EXPECT_EQ(h.linhas[0].numeroAntes, 7);
  EXPECT_EQ(h.linhas[7].numeroDepois, 13);
  EXPECT_FALSE(h.linhas[4].numeroAntes.has_value());
  EXPECT_EQ(d.serializar(), "@@ -10,1 +10,1 @@\n l7\n l8\n l9\n-l10\n+X\n l11\n l12\n l13");
}

TEST(DiffDeLinhas, SeisIguaisJuntamSeteSeparam) {
  for (const auto& [iguais, hunks] : {std::pair{6, 1u}, std::pair{7, 2u}}) {
    std::string antes = "a\n" + linhas(1, iguais) + "b\n";
    std::string depois = "A\n" + linhas(1, iguais) + "B\n";
    EXPECT_EQ(DiffProfissional::criar(antes, depois).hunks.size(), hunks) << iguais;
  }
}

TEST(DiffDeLinhas, TabelaAte400MilDepoisBloco) {
  for (const auto& [n, blocos] : {std::pair{600, false}, std::pair{700, true}}) {
    // Interleaved equal lines: the table finds them, the fallback does not.
    std::string antes, depois;
    for (int i = 0; i < n; ++i) {
      antes += (i % 2 ? "igual" + std::to_string(i) : "a" + std::to_string(i)) + "\n";
      depois += (i % 2 ? "igual" + std::to_string(i) : "b" + std::to_string(i)) + "\n";
    }
    const auto d = DiffProfissional::criar("x\n" + antes + "y\n", "X\n" + depois + "Y\n");
    if (blocos) {
      EXPECT_EQ(d.removidas, n + 2 - d.movimentos) << n;
      ASSERT_EQ(d.hunks.size(), 1u);
      // Every removal first, then every addition; "igual1" is a move of the block.
      const auto& l = d.hunks[0].linhas;
      ASSERT_EQ(l.size(), static_cast<std::size_t>(2 * (n + 2)));
      EXPECT_EQ(l[0].tipo, TipoLinhaDoDiff::removida);
      EXPECT_EQ(l[2].tipo, TipoLinhaDoDiff::movidaDe);
      EXPECT_EQ(l[n + 2].tipo, TipoLinhaDoDiff::adicionada);
    } else {
      EXPECT_EQ(d.removidas, n / 2 + 2) << n;
      EXPECT_EQ(d.movimentos, 0);
    }
  }
}

TEST(DiffDeLinhas, MovimentosSoDeTextoUnicoComTresCaracteres) {
  const auto d = DiffProfissional::criar("func();\nx\ny\n}\n", "x\ny\nfunc();\n");
  EXPECT_EQ(d.movimentos, 1);
  EXPECT_EQ(d.removidas, 1); // "}" is too short to be a move
  EXPECT_EQ(d.adicionadas, 0);
  const auto s = d.serializar();
  EXPECT_NE(s.find("\u2194-func();"), std::string::npos) << s;
  EXPECT_NE(s.find("\u2194+func();"), std::string::npos) << s;

  const auto duas = DiffProfissional::criar("abc\nabc\nq\n", "q\nabc\n"); // removed twice, added once
  EXPECT_EQ(duas.movimentos, 0);
}

TEST(DiffDeLinhas, UltimaLinhaSemQuebraSaiEVoltaECrLfNaoAparece) {
  const auto d = DiffProfissional::criar("a\r\nb", "a\r\nb\r\nc\r\n");
  ASSERT_EQ(d.hunks.size(), 1u);
  EXPECT_EQ(d.removidas, 1);
  EXPECT_EQ(d.adicionadas, 2);
  for (const auto& l : d.hunks[0].linhas) EXPECT_EQ(l.texto.find_first_of("\r\n"), std::string::npos);
}

TEST(DiffDeLinhas, SerializacaoCortaEm600Linhas) {
  const auto d = DiffProfissional::criar("", linhas(1, 700));
  const auto s = d.serializar();
  const auto ultima = s.substr(s.rfind('\n') + 1);
  EXPECT_EQ(ultima, "\u2026 101 linha(s) adicionais disponíveis em Revisar");
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 600);
}

TEST(DiffDeLinhas, ReverterUmHunkEConferirPosicao) {
  const std::string antes = linhas(1, 20);
  std::string depois = antes;
  depois.replace(depois.find("l5\n"), 3, "cinco\n");
  const auto d = DiffProfissional::criar(antes, depois);
  ASSERT_EQ(d.hunks.size(), 1u);
  EXPECT_EQ(DiffProfissional::reverter(depois, d.hunks[0]), antes);
  EXPECT_THROW(DiffProfissional::reverter("novo\n" + depois, d.hunks[0]), std::runtime_error);
  EXPECT_THROW(DiffProfissional::reverter("l1\n", d.hunks[0]), std::runtime_error);
}

TEST(DiffDeLinhas, ContagemCasaCadaLinhaUmaVez) {
  const auto c = zerezi::ferramentas::_contarLinhas("a\nb\na\n", "a\nc\n");
  EXPECT_EQ(c.adicionadas, 1);
  EXPECT_EQ(c.removidas, 2);
}

// Order and line breaks do not count: a moved line is no change.
TEST(DiffDeLinhas, ContagemIgnoraOrdemEQuebras) {
  struct Caso {
    const char* antes;
    const char* depois;
    int adicionadas, removidas;
  };
  const Caso casos[] = {
      {"um\ndois\ntres\n", "tres\ndois\num\n", 0, 0},
      {"um\ndois\ntres\n", "um\ndois\n", 0, 1},
      {"um\r\ndois\rtres\n", "um\ndois\ntres", 0, 0},
      {"", "novo\n", 1, 0},
  };
  for (const auto& c : casos) {
    const auto r = zerezi::ferramentas::_contarLinhas(c.antes, c.depois);
    EXPECT_EQ(r.adicionadas, c.adicionadas) << c.antes << " -> " << c.depois;
    EXPECT_EQ(r.removidas, c.removidas) << c.antes << " -> " << c.depois;
  }
}

} // namespace
