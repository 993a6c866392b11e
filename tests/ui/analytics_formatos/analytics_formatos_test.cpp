// How the analytics pages read loose reply values and write them in each
// interface language, and the sales CSV as Python's csv module reads it.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/arquivos.hpp"
#include "tests/comum/leitores_de_csv.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/formatos/arquivo_csv.hpp"

namespace {

namespace f = zerezi::analytics_formatos;
namespace csv = zerezi::arquivo_csv;
using nlohmann::json;
using Fmt = std::string (*)(const json&);

class FormatosDoAnalytics : public ::testing::Test {
protected:
  void TearDown() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(FormatosDoAnalytics, LeitoresAceitamQualquerValorSemFalhar) {
  EXPECT_EQ(f::numero(json()), 0);
  EXPECT_EQ(f::numero(json(2.5)), 2.5);
  EXPECT_EQ(f::numero(json(-7)), -7);
  // Outside the reply's format, but a tab must still draw.
  for (const json& estranho : {json("12"), json(true), json::object(), json::array({1})})
    EXPECT_EQ(f::numero(estranho), 0) << estranho.dump();
  EXPECT_EQ(f::mapa(json{{"a", 1}}), (json{{"a", 1}}));
  EXPECT_EQ(f::mapa(json::array()), json::object());
  const auto lista = f::listaDe(json::array({"x", json{{"n", 1}}, 3, json{{"n", 2}}, nullptr}));
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["n"], 1);
  EXPECT_EQ(lista[1]["n"], 2);
  EXPECT_TRUE(f::listaDe(json{{"n", 1}}).empty());
  // A member of anything but an object, or one that is missing, reads as null.
  const json r = {{"m", {{"a", 1}}}, {"l", json::array({json{{"n", 1}}})}, {"n", 4}};
  EXPECT_EQ(f::membro(r, "n"), 4);
  for (const json& sem : {json(), json::array({json{{"n", 1}}}), json("n"), json{{"outro", 1}}}) {
    EXPECT_TRUE(f::membro(sem, "n").is_null()) << sem.dump();
    EXPECT_EQ(f::numeroEm(sem, "n"), 0) << sem.dump();
    EXPECT_EQ(f::mapaEm(sem, "m"), json::object()) << sem.dump();
    EXPECT_TRUE(f::listaEm(sem, "l").empty()) << sem.dump();
  }
  EXPECT_EQ(f::mapaEm(r, "m"), (json{{"a", 1}}));
  EXPECT_EQ(f::listaEm(r, "l").size(), 1u);
  EXPECT_EQ(f::numeroEm(r, "n"), 4);
}

TEST_F(FormatosDoAnalytics, NumerosDinheiroEContagensEmCadaIdioma) {
  struct Caso {
    Fmt formato;
    json valor;
    const char *pt, *en, *es, *ja;
  };
  const Caso casos[] = {
      {f::inteiro, 1234.5, "1.235", "1,235", "1.235", "1,235"},
      {f::inteiro, -0.4, "0", "0", "0", "0"},
      {f::inteiro, -2.5, "-3", "-3", "-3", "-3"},
      {f::inteiro, nullptr, "0", "0", "0", "0"},
      {f::reais, 123456, "R$ 1.234,56", "R$1,234.56", "R$ 1.234,56", "R$1,234.56"},
      {f::reais, -5, "-R$ 0,05", "-R$0.05", "-R$ 0,05", "-R$0.05"},
      {f::reais, 10.5, "R$ 0,11", "R$0.11", "R$ 0,11", "R$0.11"},
      {f::reais, nullptr, "R$ 0,00", "R$0.00", "R$ 0,00", "R$0.00"},
      {f::dolares, 1234.567, "US$ 1.234,57", "US$ 1,234.57", "US$ 1.234,57", "US$ 1,234.57"},
      {f::dolares, -3.2, "US$ -3,20", "US$ -3.20", "US$ -3,20", "US$ -3.20"},
      {f::dolares, 0.125, "US$ 0,13", "US$ 0.13", "US$ 0,13", "US$ 0.13"},
      {f::dolares, nullptr, "US$ 0,00", "US$ 0.00", "US$ 0,00", "US$ 0.00"},
      {f::compacto, 9999, "9.999", "9,999", "9.999", "9,999"},
      {f::compacto, 10000, "10 mil", "10 k", "10 mil", "10 千"},
      {f::compacto, 15500, "16 mil", "16 k", "16 mil", "16 千"},
      {f::compacto, -25000, "-25 mil", "-25 k", "-25 mil", "-25 千"},
      {f::compacto, 999500, "1.000 mil", "1,000 k", "1.000 mil", "1,000 千"},
      {f::compacto, 1250000, "1,3 mi", "1.3 M", "1,3 M", "1.3 百万"},
      {f::compacto, 999999999, "1.000,0 mi", "1,000.0 M", "1.000,0 M", "1,000.0 百万"},
      {f::compacto, 2.5e9, "2,5 bi", "2.5 B", "2,5 mil M", "2.5 十億"},
      {f::compacto, nullptr, "0", "0", "0", "0"},
      {f::media, 2, "2", "2", "2", "2"},
      {f::media, 2.25, "2,3", "2.3", "2,3", "2.3"},
      {f::media, 2.04, "2,0", "2.0", "2,0", "2.0"},
      {f::media, 1234.56, "1.234,6", "1,234.6", "1.234,6", "1,234.6"},
      {f::media, -0.05, "-0,1", "-0.1", "-0,1", "-0.1"},
  };
  const char* idiomas[] = {"pt", "en", "es", "ja"};
  for (int i = 0; i < 4; ++i) {
    zerezi::Idioma::aplicar(idiomas[i]);
    for (const Caso& c : casos) {
      const char* esperado[] = {c.pt, c.en, c.es, c.ja};
      EXPECT_EQ(c.formato(c.valor), esperado[i]) << idiomas[i] << " " << c.valor.dump();
    }
  }
  // The charts hand the column's number straight in.
  zerezi::Idioma::aplicar("pt");
  EXPECT_EQ(f::compacto(15500.0), "16 mil");
  EXPECT_EQ(f::reais(123456.0), "R$ 1.234,56");
}

TEST_F(FormatosDoAnalytics, DiasTextosERotulos) {
  const std::pair<const char*, const char*> dias[] = {
      {"2024-05-07", "07/05"}, {"2024-05", "2024-05"}, {"2024-05-07-1", "2024-05-07-1"},
      {"2024-05-07T10:00", "07T10:00/05"}, {"", ""}, {"--", "/"},
  };
  for (const auto& [dia, curto] : dias) EXPECT_EQ(f::diaCurto(dia), curto) << dia;

  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(f::tv(json()), "");
  EXPECT_EQ(f::tv(json("Grátis")), "Free");
  EXPECT_EQ(f::tv(json(12)), "12");
  EXPECT_EQ(f::diaCurto("2024-05-07"), "07/05");

  using Rotulo = std::string (*)(std::string_view);
  struct Caso {
    Rotulo rotulo;
    const char *chave, *pt, *en;
  };
  const Caso casos[] = {
      {f::rotuloClasse, "real", "Real", "Real"},
      {f::rotuloClasse, "teste_loja", "Teste da loja", "Store test"},
      {f::rotuloClasse, "visitante", "Visitante (sem conta)", "Visitor (no account)"},
      {f::rotuloClasse, "Real", "Real", "Real"}, // another case is not a key, only translated
      {f::rotuloClasse, "desconhecida", "desconhecida", "desconhecida"},
      {f::rotuloCanal, "google", "Google Play", "Google Play"},
      {f::rotuloCanal, "cartao", "Cartão", "Card"},
      {f::rotuloCanal, "cortesia", "Cortesia", "Complimentary"},
      {f::rotuloStatus, "reembolsada", "reembolsada", "refunded"},
      {f::rotuloCusto, "api", "API paga", "Paid API"},
      {f::rotuloCusto, "local", "GPU da casa", "In-house GPU"},
      {f::rotuloCusto, "gratis", "Grátis", "Free"},
      {f::rotuloModo, "zerezi", "Zerezi (agente)", "Zerezi (agent)"},
      {f::rotuloModo, "ia_local", "IA local", "Local AI"},
      {f::rotuloModo, "api", "API", "API"},
  };
  for (const char* idioma : {"pt", "en"}) {
    zerezi::Idioma::aplicar(idioma);
    for (const Caso& c : casos)
      EXPECT_EQ(c.rotulo(c.chave), std::string(idioma) == "pt" ? c.pt : c.en) << idioma << " " << c.chave;
  }
}

TEST_F(FormatosDoAnalytics, NomeDoPaisPeloIdiomaComOPortuguesEOCodigoDeReserva) {
  const json br{{"pais", "BR"}, {"nome", {{"pt", " Brasil "}, {"en", "Brazil"}, {"ja", "ブラジル"}, {"es", "Brasil ES"}}}};
  const json soPt{{"pais", "AR"}, {"nome", {{"pt", "Argentina"}, {"en", nullptr}}}};
  const json vazio{{"pais", "XX"}, {"nome", {{"pt", "  "}, {"en", ""}}}};
  const json semNada{{"nome", "Brasil"}};
  struct Caso {
    const char* idioma;
    const json& linha;
    const char* nome;
  };
  const Caso casos[] = {
      {"pt", br, "Brasil"},      {"en", br, "Brazil"},       {"ja", br, "ブラジル"},
      {"es", br, "Brasil"},      // Spanish shows the Portuguese name
      {"en", soPt, "Argentina"}, {"ja", soPt, "Argentina"}, {"en", vazio, "XX"},
      {"pt", vazio, "XX"},       {"pt", semNada, ""},
  };
  for (const Caso& c : casos) {
    zerezi::Idioma::aplicar(c.idioma);
    EXPECT_EQ(f::nomeDoPais(c.linha), c.nome) << c.idioma << " " << c.linha.dump();
  }
  EXPECT_EQ(f::nomeDoPais(json("BR")), "");
}

TEST(CelulasDoCsv, AspasSoQuandoPrecisaEFormulasViramTexto) {
  const std::pair<const char*, const char*> casos[] = {
      {"Ana", "Ana"},
      {"", ""},
      {"Plano; anual", "\"Plano; anual\""},
      {"um, dois", "\"um, dois\""},
      {"disse \"não\"", "\"disse \"\"não\"\"\""},
      {"linha\nquebrada", "\"linha\nquebrada\""},
      {"cr\rsolto", "\"cr\rsolto\""},
      {"=1+1", "\"'=1+1\""},
      {"+55 11", "\"'+55 11\""},
      {"-2+3", "\"'-2+3\""},
      {"@SOMA(A1)", "\"'@SOMA(A1)\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"=\"a\";b", "\"'=\"\"a\"\";b\""},
      {"a=b", "a=b"},
      {"José Ávila", "José Ávila"},
  };
  for (const auto& [valor, celula] : casos) EXPECT_EQ(csv::celula(valor), celula) << valor;
  // Numbers the writer made itself stay numbers, negatives too.
  EXPECT_EQ(csv::celula("-12.50", true), "-12.50");
  EXPECT_EQ(csv::celula("1234", true), "1234");
  // Marked numeric but not a number: still neutralised.
  EXPECT_EQ(csv::celula("=1+1", true), "\"'=1+1\"");
  EXPECT_EQ(csv::celula("-", true), "\"'-\"");
}

TEST(CelulasDoCsv, SoDiasEPalavrasSimplesEntramNoNomeDoArquivo) {
  for (const char* bom : {"2024-05-01", "0000-00-00"}) EXPECT_TRUE(csv::diaValido(bom)) << bom;
  for (const char* ruim : {"", "2024-5-01", "2024-05-011", "2024/05/01", "../../etc", "2024-05-0a", "２０24-05-01",
                           "2024-05-01\n", " 2024-05-1"})
    EXPECT_FALSE(csv::diaValido(ruim)) << ruim;
  for (const char* bom : {"pro", "Pro_Anual-2", "a"}) EXPECT_TRUE(csv::palavraSimples(bom)) << bom;
  for (const char* ruim : {"", "pro/anual", "..", "pro anual", "plano.csv", "pro\n", "ção"})
    EXPECT_FALSE(csv::palavraSimples(ruim)) << ruim;
}

json compra(json campos) {
  json c{{"dia", "2024-05-07"}, {"nome", "Ana"},       {"email", "ana@x.com"}, {"produto", "Pro mensal"},
         {"canal", "pix"},       {"valor_centavos", 4990}, {"classe", "real"}, {"status", "paga"},
         {"motivo", nullptr}};
  if (campos.is_object()) c.update(campos);
  return c;
}

class CsvDasVendas : public FormatosDoAnalytics {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("vendas-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    pasta = p;
    g_free(p);
  }
  void TearDown() override {
    std::filesystem::remove_all(pasta);
    FormatosDoAnalytics::TearDown();
  }
  teste::CsvLido relido(const std::string& texto) {
    const std::string caminho = (pasta / "vendas.csv").string();
    teste::escreverArquivo(caminho, texto);
    return teste::lerCsvComPython(caminho, ';', "\n");
  }
  std::filesystem::path pasta;
};

const std::vector<std::string> kCabecalho{"data", "nome", "email", "produto", "canal",
                                          "valor", "classe", "status", "motivo"};

TEST_F(CsvDasVendas, PythonLeCabecalhoLinhasEValoresComPonto) {
  zerezi::Idioma::aplicar("pt");
  const std::vector<json> compras{
      compra({}),
      compra({{"nome", "João \"Jota\""}, {"produto", "Plano; anual"}, {"valor_centavos", 12345},
              {"canal", "cartao"}, {"classe", "teste_loja"}, {"status", "reembolsada"},
              {"motivo", "disse \"chega\"\nsegunda linha"}}),
      compra({{"valor_centavos", 123456789}, {"canal", "desconhecido"}, {"dia", nullptr}}),
      compra({{"valor_centavos", -150}, {"nome", 7}}),
      json{{"produto", "só isso"}}, // every other key missing
  };
  const std::string texto = f::csvDasVendas(compras);
  EXPECT_EQ(texto.rfind("\xEF\xBB\xBF" "data;nome;email;produto;canal;valor;classe;status;motivo\n", 0), 0u);
  EXPECT_EQ(texto.find('\r'), std::string::npos);
  EXPECT_EQ(texto.back(), '\n');

  const auto lido = relido(texto);
  ASSERT_EQ(lido.erro, "");
  EXPECT_TRUE(lido.comBom);
  EXPECT_TRUE(lido.finsCertos);
  const std::vector<std::vector<std::string>> esperado{
      kCabecalho,
      {"2024-05-07", "Ana", "ana@x.com", "Pro mensal", "Pix", "49.90", "Real", "paga", ""},
      {"2024-05-07", "João \"Jota\"", "ana@x.com", "Plano; anual", "Cartão", "123.45", "Teste da loja", "reembolsada",
       "disse \"chega\"\nsegunda linha"},
      {"", "Ana", "ana@x.com", "Pro mensal", "desconhecido", "1234567.89", "Real", "paga", ""},
      {"2024-05-07", "7", "ana@x.com", "Pro mensal", "Pix", "-1.50", "Real", "paga", ""},
      {"", "", "", "só isso", "", "0.00", "", "", ""},
  };
  EXPECT_EQ(lido.linhas, esperado);

  // Labels follow the language, the value never does.
  zerezi::Idioma::aplicar("en");
  const auto emIngles = relido(f::csvDasVendas({compra({{"valor_centavos", 123456}, {"canal", "cartao"}})}));
  ASSERT_EQ(emIngles.linhas.size(), 2u);
  EXPECT_EQ(emIngles.linhas[1][4], "Card");
  EXPECT_EQ(emIngles.linhas[1][5], "1234.56");
}

TEST_F(CsvDasVendas, SemComprasSoOCabecalhoEFormulasChegamComoTexto) {
  EXPECT_EQ(f::csvDasVendas({}), "\xEF\xBB\xBF" "data;nome;email;produto;canal;valor;classe;status;motivo\n");
  const auto lido = relido(f::csvDasVendas({compra({{"nome", "=HYPERLINK(\"http://x\")"}, {"email", "+1@x"},
                                                    {"motivo", "@cmd"}, {"produto", "-5"}})}));
  ASSERT_EQ(lido.linhas.size(), 2u);
  EXPECT_EQ(lido.linhas[1][1], "'=HYPERLINK(\"http://x\")");
  EXPECT_EQ(lido.linhas[1][2], "'+1@x");
  EXPECT_EQ(lido.linhas[1][3], "'-5");
  EXPECT_EQ(lido.linhas[1][8], "'@cmd");
}

} // namespace
