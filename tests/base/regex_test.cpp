#include "base/regex.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using base::OpcoesDeRegex;
using base::Regex;

constexpr OpcoesDeRegex kI{.ignorarCaixa = true};
constexpr OpcoesDeRegex kM{.multilinha = true};
constexpr OpcoesDeRegex kS{.pontoTudo = true};

TEST(Regex, Buscar) {
  struct Caso {
    const char* padrao;
    OpcoesDeRegex opcoes;
    std::string texto;
    std::size_t inicio;
    std::optional<std::pair<std::size_t, std::string>> esperado; // where, and what
  };
  const Caso casos[] = {
      {"b+", {}, "abbbc", 0, {{1, "bbb"}}},
      {"B", {}, "abc", 0, std::nullopt},
      {"B", kI, "abc", 0, {{1, "b"}}},
      {"\xC3\xA1", kI, "x\xC3\x81", 0, {{1, "\xC3\x81"}}}, // á matches Á
      {"^b", {}, "a\nb", 0, std::nullopt},
      {"^b", kM, "a\nb", 0, {{2, "b"}}},
      {"a$", {}, "a\n", 0, std::nullopt}, // $ is the very end
      {"a$", kM, "a\n", 0, {{0, "a"}}},
      {"a.b", {}, "a\nb", 0, std::nullopt},
      {"a.b", {}, "a\rb", 0, std::nullopt},
      {"a.b", kS, "a\nb", 0, {{0, "a\nb"}}},
      {"\\u00e9", {}, "caf\xC3\xA9", 0, {{3, "\xC3\xA9"}}},
      {"\\u{1F600}", {}, "x\xF0\x9F\x98\x80", 0, {{1, "\xF0\x9F\x98\x80"}}},
      {"[^]", {}, "\n", 0, {{0, "\n"}}},
      {"[]", {}, "a", 0, std::nullopt},
      {"\\d+", {}, "\xD9\xA3" "3", 0, {{2, "3"}}}, // an Arabic-Indic digit is not \d
      {"(a)?b\\1", {}, "b", 0, {{0, "b"}}},        // an unset backreference matches empty
      {"o", {}, "foo foo", 3, {{5, "o"}}},
      {"(?<=a)b", {}, "ab", 1, {{1, "b"}}}, // text before the start still counts for lookbehind
      {"o", {}, "foo", 4, std::nullopt},
      {"b", {}, "a\xFF" "b", 0, {{2, "b"}}}, // ill-formed bytes do not fail the search
      {"a.b", {}, "a\xFF" "b", 0, std::nullopt},
  };
  for (const auto& c : casos) {
    Regex r(c.padrao, c.opcoes);
    auto m = r.buscar(c.texto, c.inicio);
    ASSERT_EQ(m.has_value(), c.esperado.has_value()) << c.padrao << " in \"" << c.texto << '"';
    if (c.inicio == 0) {
      EXPECT_EQ(r.testar(c.texto), c.esperado.has_value()) << c.padrao;
    }
    if (!m) continue;
    EXPECT_EQ(m->inicio(), c.esperado->first) << c.padrao;
    EXPECT_EQ(m->texto(), c.esperado->second) << c.padrao;
    EXPECT_EQ(m->fim(), m->inicio() + m->texto().size()) << c.padrao;
  }
}

TEST(Regex, GruposNumeradosENomeados) {
  Regex r("(?<ano>\\d{4})-(?<mes>\\d{2})(-(\\d{2}))?(x*)");
  ASSERT_EQ(r.grupos(), 5u);
  auto m = r.buscar("em 2024-05!");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->grupos(), 5u);
  EXPECT_EQ(m->grupo(0)->texto, "2024-05");
  EXPECT_EQ(m->grupo("ano")->texto, "2024");
  EXPECT_EQ(m->grupo("ano")->inicio, 3u);
  EXPECT_EQ(m->grupo(2)->texto, "05");
  EXPECT_EQ(m->grupo("mes")->fim, 10u);
  // A group that took no part against one that matched the empty string.
  EXPECT_FALSE(m->grupo(3).has_value());
  EXPECT_FALSE(m->grupo(4).has_value());
  ASSERT_TRUE(m->grupo(5).has_value());
  EXPECT_EQ(m->grupo(5)->texto, "");
  EXPECT_EQ(m->grupo(5)->inicio, 10u);
  EXPECT_THROW(m->grupo(6), std::out_of_range);
  EXPECT_THROW(m->grupo("dia"), std::out_of_range);
}

TEST(Regex, ErroDeCompilacaoTrazMensagemEPosicao) {
  struct Caso {
    const char* padrao;
    std::size_t deslocamento;
    const char* trecho;
  };
  const Caso casos[] = {
      {"a(b", 3, "missing closing parenthesis"},
      {"[z-a]", 3, "range out of order"},
      {"x{2,1}", 5, "out of order"},
      {"(?<n>a)(?<n>b)", 12, "same name"},
  };
  for (const auto& c : casos) {
    try {
      Regex r(c.padrao);
      ADD_FAILURE() << c.padrao << " compiled";
    } catch (const base::ErroDeRegex& e) {
      EXPECT_EQ(e.deslocamento(), c.deslocamento) << c.padrao << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << c.padrao << ": " << e.what();
    }
  }
}

TEST(Regex, Todas) {
  struct Caso {
    const char* padrao;
    OpcoesDeRegex opcoes;
    std::string texto;
    std::vector<std::pair<std::size_t, std::string>> esperado;
  };
  const Caso casos[] = {
      {"\\d+", {}, "a1b22c333", {{1, "1"}, {3, "22"}, {6, "333"}}},
      {"a*", {}, "baaac", {{0, ""}, {1, "aaa"}, {4, ""}, {5, ""}}},
      {"x*", {}, "", {{0, ""}}},
      // An empty match moves on a whole character, never into one.
      {"", {}, "\xC3\xA9\xF0\x9F\x98\x80", {{0, ""}, {2, ""}, {6, ""}}},
      {"^", kM, "a\nb\n", {{0, ""}, {2, ""}, {4, ""}}},
      {"\\w", {}, "a\xFF" "b", {{0, "a"}, {2, "b"}}},
      {"z", {}, "abc", {}},
  };
  for (const auto& c : casos) {
    std::vector<std::pair<std::size_t, std::string>> achadas;
    for (const auto& m : Regex(c.padrao, c.opcoes).todas(c.texto)) achadas.emplace_back(m.inicio(), m.texto());
    EXPECT_EQ(achadas, c.esperado) << c.padrao << " in \"" << c.texto << '"';
  }
}

TEST(Regex, Substituir) {
  using base::Ocorrencias;
  struct Caso {
    const char* padrao;
    std::string texto;
    const char* substituicao;
    Ocorrencias quais;
    std::string esperado;
  };
  const Caso casos[] = {
      {"(\\w+) (\\w+)", "ana bia", "$2 $1", Ocorrencias::todas, "bia ana"},
      {"o", "foo", "0", Ocorrencias::todas, "f00"},
      {"o", "foo", "0", Ocorrencias::primeira, "f0o"},
      {"(?<n>\\d)", "a1b2", "<$<n>>", Ocorrencias::todas, "a<1>b<2>"},
      {"b", "abc", "[$`|$&|$']", Ocorrencias::todas, "a[a|b|c]c"},
      {"a", "a", "$$", Ocorrencias::todas, "$"},
      {"a", "a", "$0 $", Ocorrencias::todas, "$0 $"},
      {"(a)", "a", "$2", Ocorrencias::todas, "$2"},   // no such group: literal
      {"(a)", "a", "$10", Ocorrencias::todas, "a0"},  // $1 then a 0
      {"(a)", "a", "$01", Ocorrencias::todas, "a"},
      {"(a)(b)?", "a", "[$2]", Ocorrencias::todas, "[]"}, // took no part: empty
      {"a", "a", "$<n>", Ocorrencias::todas, "$<n>"},     // no named groups: literal
      {"(?<n>a)", "a", "[$<zz>]", Ocorrencias::todas, "[]"},
      {"(?<n>a)", "a", "$<n", Ocorrencias::todas, "$<n"},
      {"x*", "abc", "-", Ocorrencias::todas, "-a-b-c-"},
      {"x*", "\xC3\xA9", "-", Ocorrencias::todas, "-\xC3\xA9-"},
      {"z", "abc", "-", Ocorrencias::todas, "abc"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Regex(c.padrao).substituir(c.texto, c.substituicao, c.quais), c.esperado)
        << c.padrao << " -> " << c.substituicao;
}

TEST(Regex, SujeitoLongoAlemDaPilhaDoJit) {
  std::string texto;
  for (int i = 0; i < 100000; ++i) texto += i % 2 ? 'a' : 'b';
  texto += 'c';
  auto m = Regex("(a|b)*c").buscar(texto);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->texto().size(), texto.size());
  EXPECT_EQ(m->grupo(1)->texto, "a");
}

TEST(Regex, CompartilhadaEntreThreads) {
  const Regex r("(\\w+)@(\\w+)");
  const std::string texto = "ana@x bia@y caio@z ";
  std::vector<std::string> esperado;
  for (const auto& m : r.todas(texto)) esperado.push_back(m.grupo(1)->texto + m.grupo(2)->texto);

  std::vector<std::thread> threads;
  std::vector<int> erros(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        std::vector<std::string> achadas;
        for (const auto& m : r.todas(texto)) achadas.push_back(m.grupo(1)->texto + m.grupo(2)->texto);
        if (achadas != esperado) ++erros[t];
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(erros, std::vector<int>(4, 0));
}

TEST(Regex, LimitesDePassosEProfundidadeParamUmPadraoQueRetrocede) {
  const std::string longo = std::string(40, 'a') + "!";
  base::Regex comLimite("^(a+)+$", {.limiteDePassos = 100000});
  EXPECT_THROW(comLimite.testar(longo), base::ErroDeRegex);
  EXPECT_TRUE(comLimite.testar("aaaa"));
  base::Regex fundo("^(a|b)*$", {.limiteDeProfundidade = 50});
  EXPECT_TRUE(fundo.testar("abab"));
}

} // namespace
