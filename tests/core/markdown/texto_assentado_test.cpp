#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/texto.hpp"
#include "core/markdown/documento_markdown.hpp"
#include "core/markdown/texto_assentado.hpp"

using namespace zerezi;

namespace {

std::string linha(std::size_t n, char c = 'a') { return std::string(n, c); }

struct CasoDeFronteira {
  const char* nome;
  std::string texto;
  std::size_t esperado; // UTF-16 units
};

TEST(FronteiraDoTextoAssentado, SoCortaOndeNadaFicaAberto) {
  const std::string longa = linha(420);
  const std::vector<CasoDeFronteira> casos = {
      {"curto demais", linha(390) + "\n\nB", 0},
      {"primeira linha em branco qualificada", longa + "\n\nB", 422},
      {"a última das candidatas", longa + "\n\nB\n\nC", 425},
      {"exatamente 400 antes da linha seguinte", linha(398) + "\n\nB", 400},
      {"399 não basta", linha(397) + "\n\nB", 0},
      {"sem linha seguinte", longa + "\n\n", 0},
      {"linha seguinte em branco também", longa + "\n\n  \n", 0},
      {"dentro de cerca de crases", "```\n" + longa + "\n\nB\n```", 0},
      {"dentro de cerca de tils", "~~~\n" + longa + "\n\nB\n~~~", 0},
      {"crases dentro de cerca de tils não fecham", "~~~\n```\n" + longa + "\n\nB\n~~~", 0},
      {"corrida mais curta não fecha", "````\n```\n" + longa + "\n\nB\n````", 0},
      {"depois da cerca de tils fechada", "~~~\n" + longa + "\n~~~\n\nB", 430},
      {"depois da cerca fechada", "```\n" + longa + "\n```\n\nB", 430},
      {"entre \\[ e \\] em linhas diferentes", "\\[\n" + longa + "\n\nB\n\\]", 0},
      {"\\( fechado na mesma linha", "\\(x\\) " + longa + "\n\nB", 428},
      {"fecho que não é o esperado não fecha", "\\( \\] " + longa + "\n\nB\n\\)", 0},
      {"continuação recuada", longa + "\n\n    código", 0},
      {"continuação citada", longa + "\n\n> citação", 0},
      {"depois de item de lista", longa + "\n- item\n\nB", 0},
      {"depois de item numerado com parêntese", longa + "\n3) item\n\nB", 0},
      {"hífen sem espaço não é item", longa + "\n-item\n\nB", 428},
      {"parágrafo de item seguido de outro item", "- " + longa + "\n\n  mais\n\n- b", 0},
      {"parágrafo que encerra a lista", "- a\n\n" + longa + "\n\nB", 427},
      {"emoji conta duas unidades", std::string(200 * 4, '\0') + "\n\nB", 402},
  };
  for (auto caso : casos) {
    if (caso.texto.size() >= 800 && caso.texto[0] == '\0') {
      std::string e;
      for (int i = 0; i < 200; ++i) e += "\xF0\x9F\x98\x80";
      caso.texto = e + "\n\nB";
    }
    EXPECT_EQ(fronteiraDoTextoAssentado(caso.texto), caso.esperado) << caso.nome;
  }
}

TEST(ProximoTamanhoDaTranscricao, PassoSegueOAtraso) {
  struct {
    std::size_t visiveis, total, esperado;
  } casos[] = {{0, 0, 0},       {10, 10, 10},    {12, 10, 10},     {0, 24, 1},     {0, 25, 3},
               {0, 73, 7},      {0, 181, 12},    {0, 361, 20},     {0, 721, 32},   {100, 101, 101}};
  for (auto c : casos)
    EXPECT_EQ(proximoTamanhoDaTranscricao(c.visiveis, c.total), c.esperado) << c.visiveis << "/" << c.total;
}

TEST(AvancarUtf16, NuncaParteUmEmoji) {
  const std::string t = "a\xF0\x9F\x98\x80" "b";
  EXPECT_EQ(avancarUtf16(t, 0, 1), 1u);
  EXPECT_EQ(avancarUtf16(t, 0, 2), 5u); // half the pair takes it whole
  EXPECT_EQ(avancarUtf16(t, 0, 3), 5u);
  EXPECT_EQ(avancarUtf16(t, 0, 4), 6u);
  EXPECT_EQ(avancarUtf16(t, 1, 99), t.size());
}

// Adjacent text blocks joined, as drawing them one after another does.
std::vector<markdown::Bloco> juntar(std::vector<markdown::Bloco> blocos) {
  std::vector<markdown::Bloco> r;
  for (auto& b : blocos) {
    if (!r.empty() && r.back().tipo == markdown::Bloco::Tipo::texto && b.tipo == markdown::Bloco::Tipo::texto) {
      for (auto& p : b.paragrafos) r.back().paragrafos.push_back(std::move(p));
    } else {
      r.push_back(std::move(b));
    }
  }
  return r;
}

std::string paragrafos(int n, const std::string& palavra) {
  std::string s;
  for (int i = 0; i < n; ++i) s += palavra + " " + std::to_string(i) + " " + linha(60, 'x') + "\n\n";
  return s;
}

// Streams each document in 4-byte deltas: settled pieces only grow at the
// end, never change, and drawn one after another they read as the whole;
// the same whether or not the caller says each text only grew.
TEST(TextoAssentadoDaResposta, PedacosDeUmaRespostaTransmitida) {
  const std::string intro = paragrafos(8, "intro");
  struct {
    const char* nome;
    std::string texto;
  } documentos[] = {
      {"cercas", intro + "```python\nprint(1)\n\n\nprint(2)\n```\n\n" + paragrafos(6, "depois") + "~~~\na\n\nb\n~~~\n\nfim"},
      {"citações", intro + "> citado\n>\n> mais citado\n\n" + paragrafos(6, "p") + "> a\n\n> b\n\nfim"},
      {"listas soltas", intro + "1. um\n\n2. dois\n\n   continuação do dois\n\n3. três\n\n" + paragrafos(6, "p") +
                            "- a\n- b\n\n- c\n\nfim"},
      {"tabelas", intro + "| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | [x](https://e.com/a_b) |\n\n" + paragrafos(6, "p") + "fim"},
      {"matemática", intro + "\\[\nx^2\n\n+ y\n\\]\n\n" + paragrafos(6, "p") + "em linha \\(a\\) e \\(b\n\nc\\)\n\nfim"},
      {"links partidos", intro + "veja [o site](https://exemplo.com/um/caminho/longo) e https://b.org/x.\n\n" +
                             paragrafos(6, "p") + "[rótulo](<docs/um arquivo.md>)\n\nfim"},
      {"código recuado", intro + "    recuado\n\n    ainda recuado\n\n" + paragrafos(6, "p") + "fim"},
  };
  for (const bool soAcrescido : {false, true}) {
    for (const auto& d : documentos) {
      SCOPED_TRACE(soAcrescido ? "só acrescido" : "comparado");
      TextoAssentadoDaResposta t;
      std::vector<std::string> vistos;
      for (std::size_t n = 4;; n += 4) {
        const std::string parcial = d.texto.substr(0, std::min(n, d.texto.size()));
        t.atualizar(parcial, true, soAcrescido);
        std::string junto;
        for (const auto& p : t.pedacos()) junto += p;
        ASSERT_EQ(junto + t.cauda(), parcial) << d.nome;
        ASSERT_GE(t.pedacos().size(), vistos.size()) << d.nome;
        ASSERT_LE(t.pedacos().size(), vistos.size() + 1) << d.nome;
        for (std::size_t i = 0; i < vistos.size(); ++i) ASSERT_EQ(t.pedacos()[i], vistos[i]) << d.nome;
        vistos = t.pedacos();
        EXPECT_EQ(t.tamanhoAssentado(), base::comprimentoUtf16(junto)) << d.nome;
        if (n >= d.texto.size()) break;
      }
      EXPECT_GE(vistos.size(), 3u) << d.nome;
      std::vector<markdown::Bloco> porPedaco;
      for (const auto& p : t.pedacos())
        for (auto& b : markdown::analisar(p).blocos) porPedaco.push_back(std::move(b));
      for (auto& b : markdown::analisar(t.cauda()).blocos) porPedaco.push_back(std::move(b));
      EXPECT_EQ(juntar(std::move(porPedaco)), juntar(markdown::analisar(d.texto).blocos)) << d.nome;
    }
  }
}

TEST(TextoAssentadoDaResposta, PrefixoQueMudouEDescartadoEFeitoDeNovo) {
  const std::string a = paragrafos(10, "um");
  TextoAssentadoDaResposta t;
  t.atualizar(a + "cauda", true);
  ASSERT_FALSE(t.pedacos().empty());
  const std::string b = "outro começo\n\n" + a.substr(14) + "cauda";
  t.atualizar(b, true);
  std::string junto;
  for (const auto& p : t.pedacos()) junto += p;
  EXPECT_EQ(junto + t.cauda(), b);
  EXPECT_TRUE(b.starts_with(junto));
  EXPECT_FALSE(t.pedacos().empty());
}

// Told that the text only grew, the model does not read its settled prefix
// again: a change there goes unseen, where the full update rebuilds. A text
// shorter than the settled prefix is always checked.
TEST(TextoAssentadoDaResposta, UmTextoSoAcrescidoNaoRelePrefixoAssentado) {
  const std::string a = paragrafos(10, "um");
  TextoAssentadoDaResposta t;
  t.atualizar(a + "cauda", true);
  const auto antes = t.pedacos();
  ASSERT_FALSE(antes.empty());
  std::string trocado = a + "cauda e mais";
  trocado[0] = trocado[0] == 'X' ? 'Y' : 'X';

  t.atualizar(trocado, true, true);
  EXPECT_EQ(t.pedacos(), antes) << "the settled prefix was read";
  EXPECT_EQ(t.cauda(), trocado.substr(t.bytesAssentados()));

  t.atualizar(trocado, true, false);
  std::string junto;
  for (const auto& p : t.pedacos()) junto += p;
  EXPECT_EQ(junto + t.cauda(), trocado);

  t.atualizar(a.substr(0, 10), true, true);
  EXPECT_TRUE(t.pedacos().empty());
  EXPECT_EQ(t.cauda(), a.substr(0, 10));
}

TEST(TextoAssentadoDaResposta, SemTransmissaoNenhumPedacoNovo) {
  const std::string a = paragrafos(10, "um");
  TextoAssentadoDaResposta t;
  t.atualizar(a.substr(0, 500), true);
  const auto antes = t.pedacos();
  ASSERT_FALSE(antes.empty());
  t.atualizar(a, false);
  EXPECT_EQ(t.pedacos(), antes);
  std::string junto;
  for (const auto& p : t.pedacos()) junto += p;
  EXPECT_EQ(junto + t.cauda(), a);
  t.limpar();
  EXPECT_TRUE(t.pedacos().empty());
  EXPECT_EQ(t.tamanhoAssentado(), 0u);
  EXPECT_EQ(t.cauda(), "");
}

} // namespace
