// The sales CSV opened by a spreadsheet program: names and e-mails that look
// like formulas stay text, accents survive, values stay numbers. A bare
// formula in a control file proves the import would have run one.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/comum/arquivos.hpp"
#include "tests/comum/leitores_de_csv.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(CsvNaPlanilha, NenhumaCelulaDasVendasViraFormula) {
  zerezi::Idioma::aplicar("pt");
  gchar* p = g_dir_make_tmp("planilha-vendas-XXXXXX", nullptr);
  ASSERT_NE(p, nullptr);
  const fs::path pasta = p;
  g_free(p);

  const std::string controle = (pasta / "controle.csv").string();
  teste::escreverArquivo(controle, "\xEF\xBB\xBF" "a;b\nx;=1+1\n");
  const auto lidoControle = teste::lerCsvComLibreOffice(controle, ';');
  ASSERT_EQ(lidoControle.erro, "");
  ASSERT_EQ(lidoControle.linhas.size(), 2u);
  ASSERT_TRUE(lidoControle.linhas[1][1].formula) << "the import no longer evaluates formulas; this test proves nothing";

  const std::string vendas = (pasta / "vendas.csv").string();
  teste::escreverArquivo(
      vendas, zerezi::analytics_formatos::csvDasVendas({
                  json{{"dia", "2024-05-07"}, {"nome", "=1+1"}, {"email", "@SUM(A1:A2)"}, {"produto", "+cmd"},
                       {"canal", "cartao"}, {"valor_centavos", 12345}, {"classe", "real"}, {"status", "paga"},
                       {"motivo", "-2+3"}},
                  json{{"dia", "2024-05-08"}, {"nome", "Conceição Ávila"}, {"email", "c@x.com"},
                       {"produto", "Plano; anual"}, {"canal", "pix"}, {"valor_centavos", 500}, {"classe", "real"},
                       {"status", "paga"}, {"motivo", "disse \"chega\""}},
              }));
  const auto lido = teste::lerCsvComLibreOffice(vendas, ';');
  fs::remove_all(pasta);
  ASSERT_EQ(lido.erro, "");
  ASSERT_EQ(lido.linhas.size(), 3u);
  for (const auto& linha : lido.linhas)
    for (const auto& c : linha) EXPECT_FALSE(c.formula) << c.valor;
  EXPECT_EQ(lido.linhas[0][0].valor, "data");
  EXPECT_NE(lido.linhas[1][1].valor.find("=1+1"), std::string::npos);
  EXPECT_EQ(lido.linhas[2][1].valor, "Conceição Ávila");
  EXPECT_EQ(lido.linhas[2][3].valor, "Plano; anual");
  EXPECT_EQ(lido.linhas[2][4].valor, "Pix");
  EXPECT_EQ(lido.linhas[2][8].valor, "disse \"chega\"");
  EXPECT_TRUE(lido.linhas[1][5].numero);
  EXPECT_EQ(lido.linhas[1][5].valor, "123.45");
}

} // namespace
