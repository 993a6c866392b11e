#include <gtest/gtest.h>
#include <pango/pango.h>

#include <string>

#include "ui/mensagem/codigo/codigo_realce.hpp"

using namespace zerezi;

namespace {

std::string juntar(const std::vector<SpanDeCodigo>& spans) {
  std::string r;
  for (const SpanDeCodigo& s : spans) r += s.texto;
  return r;
}

const SpanDeCodigo* spanCom(const std::vector<SpanDeCodigo>& spans, const std::string& texto) {
  for (const SpanDeCodigo& s : spans)
    if (s.texto.find(texto) != std::string::npos) return &s;
  return nullptr;
}

TEST(Realce, TheLanguageComesFromTheInfoWordByIdNameAliasOrExtension) {
  const struct {
    const char* info;
    const char* gramatica;
  } casos[] = {
      {"", ""},
      {"   ", ""},
      {"plaintext", ""},
      {"text", ""},
      {" SQL ", "sql"},
      {"python", "python3"},
      {"py", "python3"},
      {"Python", "python3"},
      {"python title=\"x.py\"", "python3"},
      {"C++", "cpp"},
      {"cpp", "cpp"},
      {"c", "c"},
      {"js", "js"},
      {"JavaScript", "js"},
      {"ts", "typescript"},
      {"tsx", "typescript-jsx"},
      {"bash", "sh"},
      {"shell", "sh"},
      {"rs", "rust"},
      {"rust", "rust"},
      {"go", "go"},
      {"golang", "go"},
      {"yml", "yaml"},
      {"json", "json"},
      {"html", "html"},
      {"svg", "xml"},
      {"Dockerfile", "docker"},
      {"makefile", "makefile"},
      {"kt", "kotlin"},
      {"cs", "c-sharp"},
      {"C#", "c-sharp"},
      {"diff", "diff"},
      {"klingon", ""},
      {"def", ""}, // a hidden grammar is not a language
  };
  for (const auto& c : casos) EXPECT_EQ(gramaticaDe(c.info), c.gramatica) << '"' << c.info << '"';
}

TEST(Realce, CodeIsCutIntoSpansStyledByTheTheme) {
  const std::string codigo = "def f(x):\n    # soma\n    return \"ok\" + 42\n";
  for (Brilho b : {Brilho::escuro, Brilho::claro}) {
    const TemaDeCodigo& tema = temaCodigoZerezi(b);
    SpansDeCodigo spans = spansDeCodigo("python", tema, codigo);
    ASSERT_TRUE(spans);
    EXPECT_EQ(juntar(*spans), codigo);
    EXPECT_GT(spans->size(), 4u);

    const SpanDeCodigo* def = spanCom(*spans, "def");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->estilo.cor, tema.at("keyword").cor);
    EXPECT_GE(def->estilo.peso.value_or(0), 600);
    const SpanDeCodigo* texto = spanCom(*spans, "\"ok\"");
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->estilo.cor, tema.at("string").cor);
    const SpanDeCodigo* comentario = spanCom(*spans, "soma");
    ASSERT_NE(comentario, nullptr);
    EXPECT_EQ(comentario->estilo.cor, tema.at("comment").cor);
    EXPECT_EQ(comentario->estilo.italico, true);
    const SpanDeCodigo* numero = spanCom(*spans, "42");
    ASSERT_NE(numero, nullptr);
    EXPECT_EQ(numero->estilo.cor, tema.at("number").cor);
  }
}

TEST(Realce, ALanguageWithoutAGrammarAndBrokenTextGiveOneUnstyledSpan) {
  const TemaDeCodigo& tema = temaCodigoZerezi(Brilho::claro);
  const struct {
    const char* linguagem;
    std::string codigo;
    std::string esperado;
  } casos[] = {
      {"klingon", "int x = 1; // nada", "int x = 1; // nada"},
      {"plaintext", "return 1", "return 1"},
      {"", "a < b", "a < b"},
      // Invalid UTF-8 and NUL never reach the toolkit as they are.
      {"klingon", std::string("a\xff") + "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"klingon", std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const auto& c : casos) {
    SpansDeCodigo spans = spansDeCodigo(c.linguagem, tema, c.codigo);
    ASSERT_EQ(spans->size(), 1u) << c.codigo;
    EXPECT_EQ((*spans)[0].texto, c.esperado);
    EXPECT_TRUE((*spans)[0].estilo.vazio());
  }
  // Highlighted text with a broken byte keeps every other character.
  SpansDeCodigo spans = spansDeCodigo("python", tema, std::string("x = '\xff'\n"));
  EXPECT_EQ(juntar(*spans), "x = '\xEF\xBF\xBD'\n");
}

TEST(Realce, TheMemoryKeepsAtMost96AndTheLeastRecentlyUsedGoes) {
  auto& memoria = _memoriaDeRealce();
  memoria.limpar();
  const TemaDeCodigo& tema = temaCodigoZerezi(Brilho::escuro);
  auto codigo = [](int i) { return "x = " + std::to_string(i) + "\n"; };
  SpansDeCodigo primeiro = spansDeCodigo("python", tema, codigo(0));
  for (int i = 1; i < 96; ++i) spansDeCodigo("python", tema, codigo(i));
  EXPECT_EQ(memoria.tamanho(), 96u);
  // A second call answers the very list kept.
  EXPECT_EQ(spansDeCodigo("python", tema, codigo(0)).get(), primeiro.get());

  spansDeCodigo("python", tema,
                codigo(96)); // the 97th: "x = 1" goes, not the one just read
  EXPECT_EQ(memoria.tamanho(), 96u);
  EXPECT_TRUE(memoria.contem(*chaveDeRealce(tema, "python", codigo(0))));
  EXPECT_FALSE(memoria.contem(*chaveDeRealce(tema, "python", codigo(1))));
  EXPECT_TRUE(memoria.contem(*chaveDeRealce(tema, "python", codigo(96))));

  // The theme's identity is part of the key.
  EXPECT_NE(chaveDeRealce(tema, "python", codigo(0)),
            chaveDeRealce(temaCodigoZerezi(Brilho::claro), "python", codigo(0)));
  memoria.limpar();
}

TEST(Realce, TextsOverTheLimitAreNeverKept) {
  auto& memoria = _memoriaDeRealce();
  memoria.limpar();
  const TemaDeCodigo& tema = temaCodigoZerezi(Brilho::claro);
  const struct {
    std::string codigo;
    bool guardado;
  } casos[] = {
      {std::string(65536, 'a'), true},
      {std::string(65537, 'b'), false},
      // UTF-16 units count, not bytes: 40,000 "é" are 80,000 bytes but 40,000
      // units.
      {[] {
         std::string s;
         for (int i = 0; i < 40000; ++i) s += "\xC3\xA9";
         return s;
       }(),
       true},
      // A supplementary character counts two.
      {[] {
         std::string s;
         for (int i = 0; i < 32769; ++i) s += "\xF0\x9F\x98\x80";
         return s;
       }(),
       false},
  };
  for (const auto& c : casos) {
    const std::size_t antes = memoria.tamanho();
    SpansDeCodigo spans = spansDeCodigo("klingon", tema, c.codigo);
    EXPECT_EQ(juntar(*spans), c.codigo);
    EXPECT_EQ(memoria.tamanho(), antes + (c.guardado ? 1 : 0)) << c.codigo.size() << " bytes";
    EXPECT_EQ(chaveDeRealce(tema, "klingon", c.codigo).has_value(), c.guardado);
  }
  memoria.limpar();
}

TEST(Realce, MarkupEscapesTheCodeAndCarriesTheStyles) {
  const std::vector<SpanDeCodigo> spans = {
      {"if", {.cor = 0xCF222E, .peso = 600}},
      {" a < b && c > \"d\"", {}},
      {" // x", {.cor = 0x6E7781, .italico = true}},
  };
  const std::string m = marcacaoDosSpans(spans);
  gchar* texto = nullptr;
  GError* erro = nullptr;
  ASSERT_TRUE(pango_parse_markup(m.c_str(), -1, 0, nullptr, &texto, nullptr, &erro)) << (erro ? erro->message : "");
  EXPECT_STREQ(texto, "if a < b && c > \"d\" // x");
  g_free(texto);
  EXPECT_NE(m.find("foreground=\"#CF222E\""), std::string::npos);
  EXPECT_NE(m.find("weight=\"600\""), std::string::npos);
  EXPECT_NE(m.find("style=\"italic\""), std::string::npos);
}

TEST(CortesDoCodigo, SlicesEndAtLineBreaksAfterEnoughLinesOrBytes) {
  const std::string linha = "x\n";
  auto repetir = [](const std::string& s, std::size_t n) {
    std::string r;
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string comprida(kBytesPorFatia + 300, 'a');
  const struct {
    std::string codigo;
    std::vector<std::size_t> cortes;
  } casos[] = {
      {"", {0}},
      {"int x;", {6}},
      {repetir(linha, kLinhasPorFatia - 1), {2 * (kLinhasPorFatia - 1)}},
      {repetir(linha, kLinhasPorFatia), {2 * kLinhasPorFatia}},
      {repetir(linha, kLinhasPorFatia) + "y", {2 * kLinhasPorFatia, 2 * kLinhasPorFatia + 1}},
      {repetir(linha, 2 * kLinhasPorFatia + 1), {2 * kLinhasPorFatia, 4 * kLinhasPorFatia, 4 * kLinhasPorFatia + 2}},
      // A line past the byte limit ends its slice; one line is never cut.
      {comprida + "\nb\n", {comprida.size() + 1, comprida.size() + 3}},
      {comprida, {comprida.size()}},
  };
  for (const auto& c : casos) EXPECT_EQ(cortesEmFatias(c.codigo), c.cortes) << c.codigo.substr(0, 20);
}

} // namespace
