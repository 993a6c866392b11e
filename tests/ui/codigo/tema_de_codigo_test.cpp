#include <gtest/gtest.h>
#include <gtksourceview/gtksource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ui/mensagem/codigo/cache_de_resultados.hpp"
#include "ui/mensagem/codigo/tema_de_codigo.hpp"

using namespace zerezi;

namespace {

struct Caso {
  Brilho brilho;
  const char* classe;
  EstiloDeCodigo esperado;
};

TEST(TemaDeCodigo, OurEntriesReplaceTheBaseWholeAndTheRestOfTheBaseStays) {
  const Caso casos[] = {
      {Brilho::escuro, "root", {.cor = 0xD7DAE0, .fundo = 0x17191F}},
      {Brilho::claro, "root", {.cor = 0x24292F, .fundo = 0xFBFCFE}},
      {Brilho::escuro, "keyword", {.cor = 0xC792EA, .peso = 600}},
      {Brilho::claro, "keyword", {.cor = 0xCF222E, .peso = 600}},
      {Brilho::escuro, "comment", {.cor = 0x7F8C8D, .italico = true}},
      {Brilho::claro, "quote", {.cor = 0x6E7781, .italico = true}},
      // Replaced whole: the light base's "tag" had a weight, ours has none.
      {Brilho::claro, "tag", {.cor = 0x0550AE}},
      {Brilho::claro, "title", {.cor = 0x8250DF}},
      {Brilho::escuro, "built_in", {.cor = 0x89DDFF}},
      {Brilho::claro, "meta", {.cor = 0x57606A}},
      // Untouched entries of the bases.
      {Brilho::escuro, "deletion", {.cor = 0xE06C75}},
      {Brilho::escuro, "type", {.cor = 0xD19A66}},
      {Brilho::claro, "type", {.cor = 0x445588, .peso = 700}},
      {Brilho::claro, "addition", {.fundo = 0xEEFFEE}},
      {Brilho::escuro, "emphasis", {.italico = true}},
  };
  for (const Caso& c : casos) {
    const TemaDeCodigo& tema = temaCodigoZerezi(c.brilho);
    auto it = tema.find(c.classe);
    ASSERT_NE(it, tema.end()) << c.classe;
    EXPECT_EQ(it->second, c.esperado) << c.classe << (c.brilho == Brilho::escuro ? " dark" : " light");
  }
}

TEST(TemaDeCodigo, EachBrightnessIsBuiltOnceSoItsIdentityHolds) {
  EXPECT_EQ(&temaCodigoZerezi(Brilho::escuro), &temaCodigoZerezi(Brilho::escuro));
  EXPECT_EQ(&temaCodigoZerezi(Brilho::claro), &temaCodigoZerezi(Brilho::claro));
  EXPECT_NE(&temaCodigoZerezi(Brilho::claro), &temaCodigoZerezi(Brilho::escuro));
}

TEST(TemaDeCodigo, ClassesMergeInOrderAndUnknownOnesAreSkipped) {
  const TemaDeCodigo tema = {
      {"string", {.cor = 0x111111, .italico = true}},
      {"keyword", {.cor = 0x222222, .peso = 600}},
  };
  const struct {
    const char* classes;
    EstiloDeCodigo esperado;
  } casos[] = {
      {"string", {.cor = 0x111111, .italico = true}},
      {"string keyword", {.cor = 0x222222, .peso = 600, .italico = true}},
      {"keyword  \t string", {.cor = 0x111111, .peso = 600, .italico = true}},
      {"nada string", {.cor = 0x111111, .italico = true}},
      {"nada", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(estiloDasClasses(c.classes, tema), c.esperado) << '"' << c.classes << '"';
}

// The scheme we write is one GtkSourceView loads, with the theme's colours.
TEST(TemaDeCodigo, TheWrittenSchemeLoadsWithTheThemesStyles) {
  namespace fs = std::filesystem;
  const fs::path pasta = fs::temp_directory_path() / ("esquemas-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  std::ofstream(pasta / "escuro.xml") << esquemaDoTema(temaCodigoZerezi(Brilho::escuro), "teste-escuro", "Teste");

  GtkSourceStyleSchemeManager* m = gtk_source_style_scheme_manager_new();
  const std::string p = pasta.string();
  const gchar* caminho[] = {p.c_str(), nullptr};
  gtk_source_style_scheme_manager_set_search_path(m, const_cast<gchar**>(caminho));
  GtkSourceStyleScheme* esquema = gtk_source_style_scheme_manager_get_scheme(m, "teste-escuro");
  ASSERT_NE(esquema, nullptr);

  const struct {
    const char* estilo;
    const char* cor;
    bool negrito;
    bool italico;
  } casos[] = {
      {"def:keyword", "#C792EA", true, false},   {"def:string", "#C3E88D", false, false},
      {"def:comment", "#7F8C8D", false, true},   {"def:builtin", "#89DDFF", false, false},
      {"def:function", "#82AAFF", false, false}, {"xml:element-name", "#82AAFF", false, false},
      {"text", "#D7DAE0", false, false},
  };
  for (const auto& c : casos) {
    GtkSourceStyle* s = gtk_source_style_scheme_get_style(esquema, c.estilo);
    ASSERT_NE(s, nullptr) << c.estilo;
    gchar* cor = nullptr;
    gboolean negrito = FALSE, italico = FALSE;
    g_object_get(s, "foreground", &cor, "bold", &negrito, "italic", &italico, nullptr);
    gchar* maiusculas = g_ascii_strup(cor ? cor : "", -1);
    EXPECT_EQ(std::string(maiusculas), c.cor) << c.estilo;
    g_free(maiusculas);
    EXPECT_EQ(static_cast<bool>(negrito), c.negrito) << c.estilo;
    EXPECT_EQ(static_cast<bool>(italico), c.italico) << c.estilo;
    g_free(cor);
  }
  g_object_unref(m);
  fs::remove_all(pasta);
}

TEST(CacheDeResultados, NeverHoldsMoreThanItsLimitAndTheLeastRecentlyUsedGoes) {
  CacheDeResultados<int> c(3);
  for (int i = 0; i < 3; ++i) c.guardar("k" + std::to_string(i), i);
  ASSERT_NE(c.achar("k0"), nullptr); // k0 becomes the most recent
  c.guardar("k3", 3);
  EXPECT_EQ(c.tamanho(), 3u);
  EXPECT_EQ(c.chaves(), (std::vector<std::string>{"k2", "k0", "k3"}));
  EXPECT_EQ(c.achar("k1"), nullptr);

  c.guardar("k2", 20); // replacing keeps the size and refreshes the entry
  EXPECT_EQ(c.tamanho(), 3u);
  EXPECT_EQ(*c.achar("k2"), 20);
  EXPECT_EQ(c.chaves(), (std::vector<std::string>{"k0", "k3", "k2"}));

  for (int i = 10; i < 50; ++i) c.guardar("k" + std::to_string(i), i);
  EXPECT_EQ(c.tamanho(), 3u);
  EXPECT_EQ(c.chaves(), (std::vector<std::string>{"k47", "k48", "k49"}));
}

} // namespace
