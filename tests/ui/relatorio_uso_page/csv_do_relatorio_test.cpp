// The usage report's CSV as other programs read it: Python's csv module sees
// every row of every section in the order received, with its quoting, BOM
// and CRLF; LibreOffice opens names that look like formulas as text, keeps
// accents and reads the counts as numbers.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/arquivos.hpp"
#include "tests/comum/leitores_de_csv.hpp"
#include "textos/idioma.hpp"
#include "ui/relatorio_uso_page/relatorio_uso.hpp"

namespace teste_csv_do_relatorio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Linha = std::vector<std::string>;

class CsvDoRelatorio : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    gchar* p = g_dir_make_tmp("csv-relatorio-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    pasta = p;
    g_free(p);
  }
  void TearDown() override { fs::remove_all(pasta); }

  std::string escrever(const std::string& nome, const std::string& bytes) {
    const std::string caminho = (pasta / nome).string();
    teste::escreverArquivo(caminho, bytes);
    return caminho;
  }

  fs::path pasta;
};

TEST_F(CsvDoRelatorio, PythonReadsEverySectionInTheOrderReceived) {
  json modos = json::array();
  for (int i = 0; i < 35; ++i) modos.push_back({{"modo", "m" + std::to_string(i)}, {"contas", i}, {"tokens", 35 - i}});
  const json r = {
      {"de", "2025-01-01"},
      {"ate", "2025-01-31"},
      {"plano", "pro"},
      {"modos", modos},
      {"plataformas", json::array({{{"plataforma", "ios"}, {"contas", 2}, {"sessoes", 12.5}, {"chamadas", "7"}}, 5})},
      {"paises", json::array({{{"pais", "BR"}, {"pais_nome", {{"en", "Brazil"}, {"pt", "Brasil"}}}, {"contas", 3}},
                              {{"pais", "EU1"}, {"contas", 1}}})},
      {"cidades",
       json::array({{{"pais", "BR"}, {"regiao", "Campinas, SP"}, {"cidade", "Sousas; distrito"},
                     {"pais_nome", {{"pt", "Brasil"}}}, {"contas", 1}, {"tokens", 9007199254740993LL}},
                    {{"cidade", "Diz \"oi\""}, {"regiao", "linha\nnova"}}})},
  };
  const std::string csv = zerezi::relatorio_uso::csvDoRelatorio(r);
  // Numbers bare; only the cells that need it are quoted.
  EXPECT_NE(csv.find("\r\nplataformas,ios,,,,,2,12.5,7,0,2025-01-01,2025-01-31,pro\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",\"Campinas, SP\",\"Sousas; distrito\",1,0,0,9007199254740993,"), std::string::npos) << csv;

  const auto lido = teste::lerCsvComPython(escrever("r.csv", csv), ',', "\r\n");
  ASSERT_EQ(lido.erro, "");
  EXPECT_TRUE(lido.comBom);
  EXPECT_TRUE(lido.finsCertos);
  ASSERT_EQ(lido.linhas.size(), 1u + 2 + 2 + 35 + 1);
  EXPECT_EQ(lido.linhas[0], (Linha{"secao", "chave", "pais", "pais_nome", "regiao", "cidade", "contas", "sessoes",
                                   "chamadas", "tokens", "de", "ate", "plano"}));
  const std::string de = "2025-01-01", ate = "2025-01-31";
  EXPECT_EQ(lido.linhas[1], (Linha{"paises", "BR", "BR", "Brasil", "", "", "3", "0", "0", "0", de, ate, "pro"}));
  EXPECT_EQ(lido.linhas[2], (Linha{"paises", "EU1", "EU1", "", "", "", "1", "0", "0", "0", de, ate, "pro"}));
  EXPECT_EQ(lido.linhas[3], (Linha{"cidades", "BR/Campinas, SP/Sousas; distrito", "BR", "Brasil", "Campinas, SP",
                                   "Sousas; distrito", "1", "0", "0", "9007199254740993", de, ate, "pro"}));
  EXPECT_EQ(lido.linhas[4], (Linha{"cidades", "/linha\nnova/Diz \"oi\"", "", "", "linha\nnova", "Diz \"oi\"", "0",
                                   "0", "0", "0", de, ate, "pro"}));
  // Every mode, not the 20 the page shows, in the order received.
  for (int i = 0; i < 35; ++i) {
    const Linha& l = lido.linhas[5 + static_cast<std::size_t>(i)];
    EXPECT_EQ(l[0], "modos");
    EXPECT_EQ(l[1], "m" + std::to_string(i));
    EXPECT_EQ(l[6], std::to_string(i));
  }
  EXPECT_EQ(lido.linhas.back(), (Linha{"plataformas", "ios", "", "", "", "", "2", "12.5", "7", "0", de, ate, "pro"}));

  // An empty report is the header alone.
  const auto vazio = teste::lerCsvComPython(escrever("v.csv", zerezi::relatorio_uso::csvDoRelatorio(json("x"))), ',',
                                            "\r\n");
  ASSERT_EQ(vazio.linhas.size(), 1u);
  EXPECT_EQ(vazio.linhas[0][12], "plano");
  EXPECT_TRUE(vazio.finsCertos);
}

TEST_F(CsvDoRelatorio, LibreOfficeOpensFormulaLookingNamesAsText) {
  const auto controle = teste::lerCsvComLibreOffice(escrever("controle.csv", "\xEF\xBB\xBF" "a,b\r\nx,=1+1\r\n"), ',');
  ASSERT_EQ(controle.erro, "");
  ASSERT_EQ(controle.linhas.size(), 2u);
  ASSERT_TRUE(controle.linhas[1][1].formula) << "the import no longer evaluates formulas; this test proves nothing";

  const json r = {
      {"de", "2025-01-01"},
      {"ate", "2025-01-31"},
      {"plano", "@plano"},
      {"modos", json::array({{{"modo", "+cmd|' /C calc'!A0"}, {"contas", 4}, {"tokens", 1234567}}})},
      {"plataformas", json::array({{{"plataforma", "-2+3"}, {"contas", 1}}})},
      {"cidades", json::array({{{"pais", "BR"}, {"regiao", "\tSão João"}, {"cidade", "=HYPERLINK(\"http://x\")"},
                                {"pais_nome", {{"pt", "Brasil"}}}, {"contas", 2}}})},
      {"paises", json::array({{{"pais", "BR"}, {"pais_nome", {{"pt", "Conceição"}}}, {"contas", 3}}})},
  };
  const auto lido =
      teste::lerCsvComLibreOffice(escrever("r.csv", zerezi::relatorio_uso::csvDoRelatorio(r)), ',');
  ASSERT_EQ(lido.erro, "");
  ASSERT_EQ(lido.linhas.size(), 5u);
  for (const auto& linha : lido.linhas)
    for (const auto& c : linha) EXPECT_FALSE(c.formula) << c.valor;
  EXPECT_EQ(lido.linhas[1][3].valor, "Conceição");
  EXPECT_NE(lido.linhas[2][5].valor.find("=HYPERLINK(\"http://x\")"), std::string::npos) << lido.linhas[2][5].valor;
  EXPECT_NE(lido.linhas[2][4].valor.find("São João"), std::string::npos) << lido.linhas[2][4].valor;
  EXPECT_NE(lido.linhas[3][1].valor.find("+cmd"), std::string::npos);
  EXPECT_NE(lido.linhas[4][1].valor.find("-2+3"), std::string::npos);
  EXPECT_NE(lido.linhas[1][12].valor.find("@plano"), std::string::npos);
  EXPECT_TRUE(lido.linhas[3][6].numero);
  EXPECT_EQ(lido.linhas[3][9].valor, "1234567");
}

} // namespace
} // namespace teste_csv_do_relatorio
