// What the usage report page reads out of a report: flags, country and city
// names, mode labels, row texts, the order of a section's rows and the name
// of the exported file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/relatorio_uso_page/relatorio_uso.hpp"

namespace teste_relatorio_uso {
namespace {

using nlohmann::json;
namespace ru = zerezi::relatorio_uso;

class RelatorioUso : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
  void TearDown() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(RelatorioUso, FlagsOnlyForTwoLetters) {
  const std::pair<const char*, const char*> casos[] = {
      {"br", "🇧🇷"}, {"PT", "🇵🇹"}, {"az", "🇦🇿"}, {"ZZ", "🇿🇿"},
      {"EU1", "🌐"}, {"1A", "🌐"}, {"", "🌐"},    {"b", "🌐"}, {"é", "🌐"}, {"b-", "🌐"},
  };
  for (const auto& [codigo, bandeira] : casos) EXPECT_EQ(ru::bandeiraDoPais(codigo), bandeira) << codigo;
}

TEST_F(RelatorioUso, CountryNameFollowsTheInterfaceLanguageThenEnglishThenPortuguese) {
  struct Caso {
    const char* idioma;
    const char* linha;
    const char* nome;
  };
  const Caso casos[] = {
      {"es", R"({"pais": "BR", "pais_nome": {"pt": "Brasil", "en": "Brazil"}})", "Brazil"},
      {"pt", R"({"pais": "BR", "pais_nome": {"pt": "Brasil", "en": "Brazil"}})", "Brasil"},
      {"ja", R"({"pais": "BR", "pais_nome": {"pt": "Brasil"}})", "Brasil"},
      {"es", R"j({"pais": "BR", "pais_nome": {"es": "Brasil (es)", "en": "Brazil"}})j", "Brasil (es)"},
      // The first entry present speaks; a blank one falls back to the code.
      {"en", R"({"pais": "BR", "pais_nome": {"en": "", "pt": "Brasil"}})", "BR"},
      {"pt", R"({"pais": "JP"})", "JP"},
      {"pt", R"({"pais": "JP", "pais_nome": "Japão"})", "JP"},
      {"pt", R"({"pais_nome": {"de": "Japan"}})", ""},
  };
  for (const Caso& c : casos) {
    zerezi::Idioma::aplicar(c.idioma);
    EXPECT_EQ(ru::nomeDoPais(json::parse(c.linha)), c.nome) << c.idioma << " " << c.linha;
  }
}

TEST_F(RelatorioUso, CityNameSaysRegionOnlyWhenItAddsSomething) {
  const std::pair<const char*, const char*> casos[] = {
      {R"({"cidade": "São Paulo", "regiao": "São Paulo", "pais": "BR", "pais_nome": {"pt": "Brasil"}})",
       "São Paulo, Brasil"},
      {R"({"cidade": "  Niterói ", "regiao": " Rio de Janeiro", "pais": "BR", "pais_nome": {"pt": "Brasil"}})",
       "Niterói, Rio de Janeiro, Brasil"},
      {R"({"cidade": "", "regiao": "Bahia", "pais": "BR", "pais_nome": {"pt": "Brasil"}})",
       "Cidade desconhecida, Bahia, Brasil"},
      {R"({"cidade": "Lisboa"})", "Lisboa"},
      {R"({"regiao": 7, "pais": "XX"})", "Cidade desconhecida, 7, XX"},
  };
  for (const auto& [linha, nome] : casos) EXPECT_EQ(ru::nomeDaCidade(json::parse(linha)), nome) << linha;
}

TEST_F(RelatorioUso, ModesHaveIconsAndLabelsAndUnknownKeysShowThemselves) {
  struct Caso {
    const char* modo;
    const char* icone;
    const char* rotulo;
  };
  const Caso casos[] = {
      {"chat", "chat-message-new-symbolic", "Chat"},
      {"code", "utilities-terminal-symbolic", "Code"},
      {"zerezi", "starred-symbolic", "Zerezi (agente)"},
      {"ia_local", "media-flash-symbolic", "IA local"},
      {"api", "network-server-symbolic", "API"},
      {"voz", "media-record-symbolic", "voz"},
      {"CHAT", "media-record-symbolic", "CHAT"},
      {"", "media-record-symbolic", ""},
  };
  for (const Caso& c : casos) {
    EXPECT_STREQ(ru::iconeDoModo(c.modo), c.icone) << c.modo;
    EXPECT_EQ(ru::rotuloDoModo(c.modo), c.rotulo) << c.modo;
  }
}

TEST_F(RelatorioUso, RowTextCountsAccountsAndTokens) {
  EXPECT_EQ(ru::contasETokens(1, 1234567), "1 conta · 1.234.567 tk");
  EXPECT_EQ(ru::contasETokens(2, 0), "2 contas · 0 tk");
  EXPECT_EQ(ru::contasETokens(0, 12), "0 contas · 12 tk");
  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(ru::contasETokens(1234, 1234567), "1,234 accounts · 1,234,567 tk");
}

TEST_F(RelatorioUso, CountsDropTheFractionAndReadOtherKindsAsZero) {
  const json linha = json::parse(R"({"a": 2.9, "b": -1.5, "c": "5", "d": null, "e": [1], "f": 12345678901234})");
  const std::pair<const char*, long long> casos[] = {{"a", 2}, {"b", -1}, {"c", 0}, {"d", 0},
                                                     {"e", 0}, {"f", 12345678901234LL}, {"x", 0}};
  for (const auto& [chave, n] : casos) EXPECT_EQ(ru::inteiro(linha, chave), n) << chave;
  EXPECT_EQ(ru::inteiro(json::array(), "a"), 0);
}

TEST_F(RelatorioUso, SectionRowsAreMapsOrderedByTheChosenMeasure) {
  const json r = json::parse(R"({"modos": [
      {"modo": "chat", "contas": 5, "tokens": 10},
      "not a row", 7, null,
      {"modo": "code", "contas": 9, "tokens": 2.5},
      {"modo": "api", "tokens": 400},
      {"modo": "zerezi", "contas": "99", "tokens": 1}
  ], "paises": {"BR": 1}})");
  auto modos = [](const std::vector<json>& linhas) {
    std::vector<std::string> r;
    for (const json& l : linhas) r.push_back(l.value("modo", ""));
    return r;
  };
  using V = std::vector<std::string>;
  // Equal values keep the order received; a missing or text value counts as 0.
  EXPECT_EQ(modos(ru::linhasOrdenadas(r, "modos", "contas")), (V{"code", "chat", "api", "zerezi"}));
  EXPECT_EQ(modos(ru::linhasOrdenadas(r, "modos", "tokens")), (V{"api", "chat", "code", "zerezi"}));
  EXPECT_EQ(modos(ru::linhasOrdenadas(r, "modos", "sessoes")), (V{"chat", "code", "api", "zerezi"}));
  EXPECT_TRUE(ru::linhasOrdenadas(r, "paises", "contas").empty());
  EXPECT_TRUE(ru::linhasOrdenadas(r, "cidades", "contas").empty());
  EXPECT_TRUE(ru::linhasOrdenadas(json("texto"), "modos", "contas").empty());
}

TEST_F(RelatorioUso, FileNameTakesOnlyPlainDaysAndPlans) {
  struct Caso {
    const char* relatorio;
    const char* plano;
    const char* nome;
  };
  const Caso casos[] = {
      {R"({"de": "2025-01-01", "ate": "2025-01-31"})", "", "zerezi-relatorio-2025-01-01-2025-01-31.csv"},
      {R"({"de": "2025-01-01", "ate": "2025-01-31", "plano": "x"})", "pro_anual",
       "zerezi-relatorio-2025-01-01-2025-01-31-pro_anual.csv"},
      {R"({})", "", "zerezi-relatorio.csv"},
      {R"({"de": "../../../x", "ate": "2025-01-31"})", "", "zerezi-relatorio-2025-01-31.csv"},
      {R"({"de": "2025-01-01", "ate": "2025/01/31"})", "../pro", "zerezi-relatorio-2025-01-01.csv"},
      {R"({"de": 20250101, "ate": "2025-01-31"})", "pro plus", "zerezi-relatorio-2025-01-31.csv"},
  };
  for (const Caso& c : casos) EXPECT_EQ(ru::nomeDoArquivo(json::parse(c.relatorio), c.plano), c.nome) << c.relatorio;
}

} // namespace
} // namespace teste_relatorio_uso
