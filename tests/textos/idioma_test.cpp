#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using zerezi::Idioma;
using zerezi::t;

// Every test starts in Portuguese with no chosen language.
class IdiomaTest : public ::testing::Test {
protected:
  void SetUp() override { Idioma::definir("pt"); }
  void TearDown() override { Idioma::definir("pt"); }
};

struct Caminhada {
  const char* nome;
  const char* escolhido;
  std::vector<std::string> locais;
  const char* esperado;
};

TEST_F(IdiomaTest, EscolhidoDepoisSistemaDepoisPortugues) {
  const Caminhada casos[] = {
      {"chosen wins over an English system", "ja", {"en_US.UTF-8"}, "ja"},
      {"chosen without a table is Portuguese, not the system", "fr", {"en_US.UTF-8"}, "pt"},
      {"chosen Portuguese", "pt", {"es_ES"}, "pt"},
      {"system: first known language", "", {"fr_FR.UTF-8", "en_GB.UTF-8"}, "en"},
      {"system: pt stops the walk", "", {"pt_PT.UTF-8", "en_US.UTF-8"}, "pt"},
      {"system: und and empty skipped", "", {"und", "", "es-419"}, "es"},
      {"system: only und", "", {"und"}, "pt"},
      {"system: C locale", "", {"C", "POSIX"}, "pt"},
      {"system: BCP 47 with script", "", {"ja-Jpan-JP"}, "ja"},
      {"system: upper-case code", "", {"EN_us"}, "en"},
      {"system: encoding and modifier", "", {"es.UTF-8@euro"}, "es"},
      {"system: unknown languages only", "", {"de_DE", "fr"}, "pt"},
      {"system: nothing known", "", {}, "pt"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar("pt");
    Idioma::aplicar(c.escolhido, c.locais);
    EXPECT_EQ(Idioma::atual(), c.esperado) << c.nome;
  }
}

TEST_F(IdiomaTest, CodigosAntigosLidosNaFormaAtual) {
  const std::pair<const char*, const char*> casos[] = {
      {"iw_IL.UTF-8", "he"}, {"in_ID", "id"}, {"pt_BR.UTF-8", "pt"}, {"C.UTF-8", ""}, {"", ""}};
  for (const auto& [local, idioma] : casos) EXPECT_EQ(Idioma::idiomaDoLocal(local), idioma) << local;
}

TEST_F(IdiomaTest, LocaisDoSistemaVemDoAmbiente) {
  g_setenv("LANGUAGE", "fr_FR:en_GB", TRUE);
  g_setenv("LC_ALL", "", TRUE);
  g_setenv("LC_MESSAGES", "ja_JP.UTF-8", TRUE);
  g_setenv("LANG", "es_ES.UTF-8", TRUE);
  EXPECT_EQ(Idioma::locaisDoSistema(), (std::vector<std::string>{"fr_FR", "en_GB", "ja_JP.UTF-8"}));
  Idioma::aplicar("");
  EXPECT_EQ(Idioma::atual(), "en");

  g_unsetenv("LANGUAGE");
  g_unsetenv("LC_MESSAGES");
  Idioma::aplicar("");
  EXPECT_EQ(Idioma::atual(), "es");
  g_unsetenv("LC_ALL");
  g_unsetenv("LANG");
}

TEST_F(IdiomaTest, TextoPorIdioma) {
  struct Caso {
    const char* idioma;
    const char* fonte;
    const char* esperado;
  };
  const Caso casos[] = {
      {"pt", "Nova conversa", "Nova conversa"},
      {"en", "Nova conversa", "New conversation"},
      {"es", "Nova conversa", "Nueva conversación"},
      {"ja", "Nova conversa", "新しい会話"},
      {"en", "Em pausa", "Paused"},
      {"en", "Texto que nenhuma tabela tem", "Texto que nenhuma tabela tem"},
      // Keys are exact: case and whitespace count.
      {"en", "nova conversa", "nova conversa"},
      {"en", "Nova conversa ", "Nova conversa "},
      // Only in the supplementary table.
      {"en", "{n} dias", "{n} days"},
      {"pt", "{n} dias", "{n} dias"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    EXPECT_STREQ(t(c.fonte), c.esperado) << c.idioma << ": " << c.fonte;
    EXPECT_EQ(t(std::string(c.fonte)), c.esperado) << c.idioma << ": " << c.fonte;
  }
}

TEST_F(IdiomaTest, SemTraducaoDevolveOProprioPonteiro) {
  const char* fonte = "Texto que nenhuma tabela tem";
  Idioma::aplicar("ja");
  EXPECT_EQ(t(fonte), fonte);
}

TEST_F(IdiomaTest, MarcadoresPreenchidosDepoisDaTraducao) {
  struct Caso {
    const char* idioma;
    const char* esperado;
  };
  const Caso casos[] = {
      {"pt", "Parte 2 de 5"}, {"en", "Part 2 of 5"}, {"es", "Parte 2 de 5"}, {"ja", "5 ページ中 2 ページ"}};
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    EXPECT_EQ(zerezi::preencher(t("Parte {atual} de {total}"), {{"atual", "2"}, {"total", "5"}}), c.esperado)
        << c.idioma;
  }
}

TEST(Preencher, SoOsMarcadoresDados) {
  using zerezi::preencher;
  EXPECT_EQ(preencher("{n} de {n}", {{"n", "3"}}), "3 de 3");
  EXPECT_EQ(preencher("{n} {outro} {", {{"n", "1"}}), "1 {outro} {");
  // A value is never filled again, even when it holds a placeholder.
  EXPECT_EQ(preencher("{a}-{b}", {{"a", "{b}"}, {"b", "x"}}), "{b}-x");
  EXPECT_EQ(preencher("sem marcadores", {{"n", "1"}}), "sem marcadores");
}

TEST_F(IdiomaTest, TituloDaConversa) {
  Idioma::aplicar("en");
  EXPECT_EQ(zerezi::tituloDaConversa("  Nova conversa \n"), "New conversation");
  EXPECT_EQ(zerezi::tituloDaConversa(""), "New conversation");
  EXPECT_EQ(zerezi::tituloDaConversa("   "), "New conversation");
  EXPECT_EQ(zerezi::tituloDaConversa("  Em pausa  "), "Em pausa");
  Idioma::aplicar("pt");
  EXPECT_EQ(zerezi::tituloDaConversa(" "), "Nova conversa");
}

TEST_F(IdiomaTest, RevisarSoSemIdiomaEscolhido) {
  Idioma::definir("es");
  EXPECT_FALSE(Idioma::revisar({"en_US"}));
  EXPECT_EQ(Idioma::atual(), "es");

  Idioma::definir("");
  Idioma::aplicar("", {"und"});
  ASSERT_EQ(Idioma::atual(), "pt");
  EXPECT_TRUE(Idioma::revisar({"ja_JP"}));
  EXPECT_EQ(Idioma::atual(), "ja");
  EXPECT_FALSE(Idioma::revisar({"ja_JP"}));
}

TEST_F(IdiomaTest, LocaleDaInterface) {
  using L = zerezi::LocalDaInterface;
  Idioma::aplicar("pt");
  EXPECT_EQ(Idioma::locale(), (L{"pt", "BR"}));
  Idioma::aplicar("ja");
  EXPECT_EQ(Idioma::locale(), (L{"ja", ""}));
  EXPECT_EQ(Idioma::locaisSuportados(), (std::vector<L>{{"pt", "BR"}, {"en", ""}, {"es", ""}, {"ja", ""}}));
}

TEST_F(IdiomaTest, MenuDeIdiomas) {
  std::vector<std::string> codigos;
  for (const auto& o : Idioma::opcoesDoMenu()) codigos.push_back(o.codigo);
  EXPECT_EQ(codigos, (std::vector<std::string>{"", "pt", "en", "es", "ja"}));
  Idioma::aplicar("en");
  EXPECT_STREQ(t(Idioma::opcoesDoMenu().front().rotulo), "Same as device");
}

} // namespace

namespace {

std::multiset<std::string> marcadores(std::string_view texto) {
  std::multiset<std::string> nomes;
  for (std::size_t abre = texto.find('{'); abre != std::string_view::npos; abre = texto.find('{', abre + 1)) {
    std::size_t fecha = texto.find('}', abre);
    if (fecha == std::string_view::npos) break;
    nomes.emplace(texto.substr(abre + 1, fecha - abre - 1));
  }
  return nomes;
}

// A translation that drops or renames a placeholder shows a raw "{n}" or
// loses the value; a repeated source text leaves one of its rows dead.
TEST(Tabelas, TraducoesGuardamOsMarcadoresESaoUnicas) {
  for (auto tabela : {zerezi::textos::tabelaPrincipal(), zerezi::textos::tabelaSuplementar()}) {
    std::set<std::string_view> fontes;
    for (const auto& linha : tabela) {
      EXPECT_TRUE(fontes.insert(linha.pt).second) << "repeated: " << linha.pt;
      for (const char* traducao : {linha.en, linha.es, linha.ja}) {
        if (!traducao) continue;
        EXPECT_NE(std::string_view(traducao), "") << linha.pt;
        EXPECT_EQ(marcadores(traducao), marcadores(linha.pt)) << linha.pt << " -> " << traducao;
      }
    }
  }
}

} // namespace
