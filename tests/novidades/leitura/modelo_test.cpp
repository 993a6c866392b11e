// Reading both news layouts, the version order and the merge of sources.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "novidades/fonte.hpp"
#include "novidades/modelo.hpp"

namespace {

using namespace zerezi;
using nlohmann::json;

TEST(VersoesDasNovidades, CompareByNumericPartsWithHyphenAsSeparator) {
  struct Caso {
    const char* a;
    const char* b;
    int sinal;
  };
  const Caso casos[] = {
      {"1.10", "1.9", 1},      {"1.2", "1.2.0", 0},      {"2.0.0+45", "2.0.0", 0}, {"1.2.x", "1.2.0", 0},
      {"", "0", 0},            {"", "0.0.1", -1},        {"1.2.3-1", "1.2.3", 1},  {"1.2.3-beta", "1.2.3", 0},
      {"1.3.0", "1.4.0", -1},  {"10.0", "9.99.99", 1},   {"1.0+9", "1.0+1", 0},    {"1.1", "1.1.0.0.1", -1},
  };
  for (const auto& c : casos) {
    const int r = novidades::compararVersoes(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sinal) << c.a << " vs " << c.b;
    const int inverso = novidades::compararVersoes(c.b, c.a);
    EXPECT_EQ((inverso > 0) - (inverso < 0), -c.sinal) << c.b << " vs " << c.a;
  }
}

json textosCompletos(const std::string& prefixo) {
  json t;
  for (const char* l : {"pt", "en", "ja"})
    t[l] = {{"titulo", prefixo + " " + l}, {"frase", "frase " + std::string(l)}, {"itens", {"a", " ", "b "}}};
  return t;
}

TEST(LeituraDoFeed, ReadsFieldsTrimmedAndListsWithoutEmptyTexts) {
  const json doc = {{"versoes",
                     {{{"versao", " 1.4.0 "},
                       {"imagem", "https://x/y.png"},
                       {"plataformas", {"Linux", "macos"}},
                       {"publicado_em", "2025-03-07"},
                       {"build", 45},
                       {"textos", textosCompletos("Título")}},
                      "não é objeto",
                      {{"versao", 2}, {"textos", {{"pt", {{"titulo", "Dois"}}}}}}}}};
  const auto lidas = lerNovidades(doc.dump());
  ASSERT_EQ(lidas.size(), 2u);
  const auto& n = lidas[0];
  EXPECT_EQ(n.versao, "1.4.0");
  EXPECT_EQ(n.imagem, "https://x/y.png");
  EXPECT_TRUE(n.valeEm());
  ASSERT_TRUE(n.publicadoEm);
  ASSERT_EQ(n.textos.size(), 3u);
  EXPECT_EQ(n.textos[0].first, "pt");
  EXPECT_EQ(n.textos[2].first, "ja");
  EXPECT_EQ(n.textos[0].second.itens, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(n.completa());
  EXPECT_EQ(n.chave(), "1.4.0");
  EXPECT_EQ(lidas[1].versao, "2");
  EXPECT_FALSE(lidas[1].completa());
}

TEST(LeituraDoFeed, AcceptsOrRejectsEntries) {
  struct Caso {
    const char* nome;
    json entrada;
    bool aceita;
  };
  const json soPtVazio = {{"pt", {{"titulo", ""}, {"frase", ""}, {"itens", json::array()}}}};
  const Caso casos[] = {
      {"empty version, no tipo", {{"versao", ""}, {"textos", textosCompletos("x")}}, false},
      {"empty version, tipo servidor", {{"versao", ""}, {"tipo", "servidor"}, {"textos", textosCompletos("x")}}, true},
      {"empty version, tipo servidor padded", {{"tipo", " servidor"}, {"textos", textosCompletos("x")}}, false},
      {"version from noAr", {{"noAr", "1.0.0"}, {"textos", textosCompletos("x")}}, true},
      {"only an empty pt object", {{"versao", "1.0"}, {"textos", soPtVazio}}, true},
      {"no texts", {{"versao", "1.0"}}, false},
      {"null texts", {{"versao", "1.0"}, {"textos", nullptr}}, false},
      {"languages that are no objects", {{"versao", "1.0"}, {"textos", {{"pt", "olá"}}}}, false},
  };
  for (const auto& c : casos) EXPECT_EQ(novidadeDoFeed(c.entrada).has_value(), c.aceita) << c.nome;
  const auto vazia = novidadeDoFeed(casos[4].entrada);
  ASSERT_TRUE(vazia);
  ASSERT_EQ(vazia->textos.size(), 1u);
  EXPECT_FALSE(vazia->textos[0].second.completo());
}

TEST(LeituraDoHistory, PortugueseFallsBackToTheFlatFields) {
  const json doc = json::array({
      {{"version", "1.0.0"}, {"title", "Olá"}, {"frase", "F"}, {"changes", {"c1"}}, {"notes", {"n1"}}},
      {{"version", "1.1.0"}, {"title", "Olá"}, {"notes", {"n1", ""}}},
      {{"version", "1.2.0"},
       {"titles", {{"pt", "Título"}, {"en", "Title"}}},
       {"title", "ignorado"},
       {"changesByLanguage", {{"en", {"e1"}}}},
       {"changes", {"c-pt"}},
       {"publishedAt", "2025-03-07T10:30:00Z"}},
      {{"version", ""}, {"titles", "not checked before the version"}},
      {{"version", "1.3.0"}, {"titles", {{"pt", ""}}}},
  });
  const auto lidas = lerNovidades(doc.dump());
  ASSERT_EQ(lidas.size(), 3u);
  EXPECT_EQ(lidas[0].textos.at(0).second.itens, std::vector<std::string>{"c1"});
  EXPECT_EQ(lidas[1].textos.at(0).second.itens, std::vector<std::string>{"n1"});
  const auto& tres = lidas[2];
  ASSERT_EQ(tres.textos.size(), 2u);
  EXPECT_EQ(tres.textos[0].second.titulo, "Título");
  EXPECT_EQ(tres.textos[0].second.itens, std::vector<std::string>{"c-pt"});
  EXPECT_EQ(tres.textos[1].first, "en");
  EXPECT_EQ(tres.textos[1].second.itens, std::vector<std::string>{"e1"});
  ASSERT_TRUE(tres.publicadoEm);
  EXPECT_EQ(*tres.publicadoEm, 1741343400000);
}

TEST(LeituraDasNovidades, DocumentShapes) {
  const json feed = {{"versao", "2.0"}, {"textos", textosCompletos("F")}};
  const json hist = {{"version", "1.0"}, {"title", "H"}};
  struct Caso {
    const char* nome;
    std::string texto;
    std::vector<std::string> versoes;
  };
  const Caso casos[] = {
      {"feed", json{{"versoes", {feed}}, {"releases", {hist}}}.dump(), {"2.0"}},
      {"versoes not an array reads releases", json{{"versoes", "x"}, {"releases", {hist}}}.dump(), {"1.0"}},
      {"top array", json::array({hist, 3}).dump(), {"1.0"}},
      {"object without either", json{{"outro", 1}}.dump(), {}},
      {"a scalar", "42", {}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> versoes;
    for (const auto& n : lerNovidades(c.texto)) versoes.push_back(n.versao);
    EXPECT_EQ(versoes, c.versoes) << c.nome;
  }
  for (const std::string& ruim :
       {std::string("<html>"), std::string(""), json{{"versoes", {{{"versao", "1"}, {"textos", 3}}}}}.dump(),
        json::array({{{"version", "1"}, {"frases", {"lista"}}}}).dump()})
    EXPECT_THROW(lerNovidades(ruim), std::invalid_argument) << ruim;
}

TEST(Novidade, KeysTextsAndPlatforms) {
  Novidade aviso;
  aviso.tipo = "servidor";
  EXPECT_EQ(aviso.chave(), "srv:");
  aviso.versao = "1.2";
  EXPECT_EQ(aviso.chave(), "srv:1.2");
  aviso.id = "promo";
  EXPECT_EQ(aviso.chave(), "srv:promo");

  Novidade n;
  n.versao = "1.0";
  n.textos = {{"en", {"T en", "f", {"i"}}}, {"ja", {"T ja", "", {}}}};
  EXPECT_EQ(n.texto("ja").titulo, "T en") << "incomplete ja and no pt: the first text";
  n.textos.insert(n.textos.begin(), {"pt", {"T pt", "", {}}});
  EXPECT_EQ(n.texto("ja").titulo, "T pt") << "incomplete ja: Portuguese even when incomplete";
  EXPECT_EQ(n.texto("en").titulo, "T en");

  struct Caso {
    std::optional<std::vector<std::string>> plataformas;
    bool vale;
  };
  const Caso casos[] = {{std::nullopt, true}, {std::vector<std::string>{}, false},
                        {std::vector<std::string>{"windows", "linux"}, true}, {std::vector<std::string>{" linux"}, false}};
  for (const auto& c : casos) {
    n.plataformas = c.plataformas;
    EXPECT_EQ(n.valeEm(), c.vale);
  }
  const auto lidas = lerNovidades(json{{"versoes", {{{"versao", "1"}, {"plataformas", {"Linux"}}, {"textos", textosCompletos("x")}},
                                                    {{"versao", "1"}, {"plataformas", {" linux"}}, {"textos", textosCompletos("x")}}}}}.dump());
  ASSERT_EQ(lidas.size(), 2u);
  EXPECT_TRUE(lidas[0].valeEm());
  EXPECT_FALSE(lidas[1].valeEm());
}

Novidade nota(std::string versao, std::string marca, bool servidor = false) {
  Novidade n;
  n.versao = std::move(versao);
  if (servidor) n.tipo = "servidor";
  n.textos = {{"pt", {std::move(marca), "f", {"i"}}}};
  return n;
}

TEST(JuncaoDasNovidades, RemoteWinsByKeyAndTheWholeIsSortedNewestFirst) {
  const std::vector<Novidade> remotas = {nota("1.2.0", "remota 1.2"), nota("2.0.0", "remota 2.0"),
                                         nota("1.2.0", "remota 1.2 de novo")};
  const std::vector<Novidade> locais = {nota("1.0.0", "local 1.0"), nota("1.2.0", "local 1.2"),
                                        nota("1.2.0", "aviso local", true), nota("1.5.0", "local 1.5")};
  std::vector<std::string> marcas;
  for (const auto& n : juntarNovidades(remotas, locais)) marcas.push_back(n.textos[0].second.titulo);
  EXPECT_EQ(marcas, (std::vector<std::string>{"remota 2.0", "local 1.5", "remota 1.2", "remota 1.2 de novo",
                                              "aviso local", "local 1.0"}));
}

} // namespace
