// Excerpt finding, read numbering and patch planning: the text machinery
// under the AI's edits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/ferramentas/arquivos/patch_estruturado.hpp"
#include "core/ferramentas/arquivos/trecho_de_edicao.hpp"

namespace {

using zerezi::aplicarTrechoDeEdicao;
using zerezi::localizarTrechoDeEdicao;
namespace nl = zerezi::numero_de_linha;

TEST(TrechoDeEdicao, QuebrasDeQualquerTipoCasam) {
  struct Caso {
    std::string arquivo, antigo;
    int ocorrencias;
  };
  const std::vector<Caso> casos = {
      {"a\r\nb\r\nc", "a\nb", 1},
      {"a\rb\rc", "a\r\nb", 1},
      {"a\nb", "a\nb\n", 0}, // the excerpt's last break must be in the file
      {"a\nb\n", "a\nb\n", 1},
      {"  x\n", "x\n", 1},
      {"x y\n", "x  y", 0},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(localizarTrechoDeEdicao(c.arquivo, c.antigo, "").ocorrencias, c.ocorrencias) << c.antigo;
  }
  EXPECT_THROW(localizarTrechoDeEdicao("x", "\xEF\xBB\xBF", ""), std::invalid_argument);
}

TEST(TrechoDeEdicao, DicaDeIndentacao) {
  const auto t = localizarTrechoDeEdicao("if (a) {\n    b();\n}\n", "if (a) {\n  b();\n}", "");
  EXPECT_EQ(t.ocorrencias, 0);
  EXPECT_EQ(t.dica, "O trecho difere em espaços ou indentação. As quebras de linha já foram comparadas como "
                    "equivalentes.");
  EXPECT_NE(localizarTrechoDeEdicao("abc", "zzz", "").dica.find("Confira o conteúdo"), std::string::npos);
}

TEST(TrechoDeEdicao, NumeracaoDaLeituraTiradaSoQuandoCasa) {
  const std::string arquivo = "um\ndois\ntres\nquatro\n";
  const auto t = localizarTrechoDeEdicao(arquivo, "     3\ttres\n     4\tquatro", "     3\tTRES\n     4\tQUATRO");
  ASSERT_EQ(t.ocorrencias, 1);
  EXPECT_TRUE(t.tirouNumeracao);
  EXPECT_EQ(aplicarTrechoDeEdicao(arquivo, t), "um\ndois\nTRES\nQUATRO\n");
  // A replacement that is not wholly numbered stays as given.
  const auto meio = localizarTrechoDeEdicao(arquivo, "     3\ttres\n     4\tquatro", "     3\tTRES\nfim");
  EXPECT_EQ(meio.substituto, "     3\tTRES\nfim");
}

TEST(TrechoDeEdicao, BomEQuebrasDoArquivoNoSubstituto) {
  const std::string bom = "\xEF\xBB\xBF";
  const auto t = localizarTrechoDeEdicao(bom + "a\r\nb\r\n", "a", bom + "x\ny");
  EXPECT_EQ(aplicarTrechoDeEdicao(bom + "a\r\nb\r\n", t), bom + "x\r\ny\r\nb\r\n");
}

TEST(TrechoDeEdicao, PrimeiraOuTodasMesmoComOAntigoNoNovo) {
  const auto t = localizarTrechoDeEdicao("x x x", "x", "xx");
  EXPECT_EQ(t.ocorrencias, 3);
  EXPECT_EQ(aplicarTrechoDeEdicao("x x x", t), "xx x x");
  EXPECT_EQ(aplicarTrechoDeEdicao("x x x", t, true), "xx xx xx");
}

TEST(NumeroDeLinha, NumerarEReconhecer) {
  EXPECT_EQ(nl::numerarLinhas({"a", "b", "c"}, 9), "     9\ta\n    10\tb\n    11\tc");
  EXPECT_EQ(nl::numerarLinhas({"a"}, 1000000), "1000000\ta");
  EXPECT_EQ(nl::semNumeroDeLinha("     3\ta\n     4\tb"), "a\nb");
  EXPECT_FALSE(nl::semNumeroDeLinha("1\ta\n2\tb")); // no padding
  EXPECT_FALSE(nl::semNumeroDeLinha("     3\ta\n     5\tb"));
  EXPECT_FALSE(nl::semNumeroDeLinha("     3\ta\n"));  // an empty last line has no prefix
  EXPECT_FALSE(nl::pareceNumeracaoDeLeitura("     1\ta\n     2\tb"));
  EXPECT_TRUE(nl::pareceNumeracaoDeLeitura("     1\ta\n     2\tb\n     3\tc\n\n"));
}

using Atuais = std::map<std::string, std::optional<std::string>>;

TEST(PatchEstruturado, FormaDoPatch) {
  using nlohmann::ordered_json;
  const std::vector<std::pair<ordered_json, std::string>> casos = {
      {ordered_json::array(), "O patch precisa ter ao menos uma alteração."},
      {ordered_json::object(), "O patch precisa ter ao menos uma alteração."},
      {ordered_json::array({1}), "Cada alteração do patch precisa ser um objeto."},
      {ordered_json::array({{{"caminho", "  "}}}), "Toda alteração precisa informar o caminho."},
  };
  for (const auto& [patch, erro] : casos) {
    try {
      zerezi::PatchEstruturado::caminhos(patch);
      ADD_FAILURE() << patch.dump();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), erro);
    }
  }
  const auto c = zerezi::PatchEstruturado::caminhos(
      nlohmann::ordered_json::parse(R"([{"caminho":" a "},{"caminho":"b"},{"caminho":"a"}])"));
  EXPECT_EQ(c, (std::vector<std::string>{"a", "b"}));
}

TEST(PatchEstruturado, PlanoSegueAOrdemEPulaOQueVoltaAoQueEra) {
  const auto patch = nlohmann::ordered_json::parse(R"([
    {"caminho":"a.txt","modo":" Editar ","trecho_antigo":"um","trecho_novo":"dois"},
    {"caminho":"a.txt","trecho_antigo":"dois","trecho_novo":"tres"},
    {"caminho":"novo.txt","modo":"criar","conteudo":"x\ny\n"},
    {"caminho":"tmp.txt","modo":"criar","conteudo":null},
    {"caminho":"tmp.txt","modo":"remover"},
    {"caminho":"velho.txt","modo":"remover"}
  ])");
  const Atuais atuais{{"a.txt", "um\n"}, {"novo.txt", std::nullopt}, {"tmp.txt", std::nullopt}, {"velho.txt", "v"}};
  const auto plano = zerezi::PatchEstruturado::planejar(patch, atuais, {{"novo.txt", "\r\n"}});
  ASSERT_EQ(plano.size(), 3u);
  EXPECT_EQ(plano[0].caminho, "a.txt");
  EXPECT_EQ(plano[0].depois, "tres\n");
  EXPECT_EQ(plano[1].caminho, "novo.txt");
  EXPECT_FALSE(plano[1].antes);
  EXPECT_EQ(plano[1].depois, "x\r\ny\r\n");
  EXPECT_EQ(plano[2].caminho, "velho.txt");
  EXPECT_FALSE(plano[2].depois);
}

// A new file the project asks a mark of gets one, once; a file that exists keeps what it has.
TEST(PatchEstruturado, ArquivoNovoLevaAMarcaQueOProjetoPede) {
  const std::string bom = "\xEF\xBB\xBF";
  const auto patch = nlohmann::ordered_json::parse(R"([
    {"caminho":"a.cs","modo":"criar","conteudo":"x\ny\n"},
    {"caminho":"b.cs","modo":"criar","conteudo":"\ufeffz\n"},
    {"caminho":"c.txt","modo":"criar","conteudo":"w\n"},
    {"caminho":"velho.cs","trecho_antigo":"v","trecho_novo":"u"}
  ])");
  const Atuais atuais{{"a.cs", std::nullopt}, {"b.cs", std::nullopt}, {"c.txt", std::nullopt}, {"velho.cs", "v\n"}};
  const auto plano =
      zerezi::PatchEstruturado::planejar(patch, atuais, {{"a.cs", "\r\n"}}, {"a.cs", "b.cs", "velho.cs"});
  ASSERT_EQ(plano.size(), 4u);
  EXPECT_EQ(plano[0].depois, bom + "x\r\ny\r\n");
  EXPECT_EQ(plano[1].depois, bom + "z\n");
  EXPECT_EQ(plano[2].depois, "w\n");
  EXPECT_EQ(plano[3].depois, "u\n");
}

TEST(PatchEstruturado, FalhasDoPlanoNomeiamOCaminho) {
  const Atuais atuais{{"a", "x x"}, {"n", std::nullopt}};
  const std::vector<std::pair<std::string, std::string>> casos = {
      {R"([{"caminho":"a","modo":"criar","conteudo":""}])", "Não criei a: o arquivo já existe."},
      {R"([{"caminho":"n","modo":"criar"}])", "Não criei n: faltou o conteúdo."},
      {R"([{"caminho":"n","trecho_antigo":"q"}])", "Não editei n: o arquivo não existe."},
      {R"([{"caminho":"a","trecho_antigo":""}])", "Não editei a: trecho_antigo não pode ser vazio."},
      {R"([{"caminho":"a","trecho_antigo":"x"}])",
       "Não editei a: o trecho antigo aparece mais de uma vez. Inclua mais linhas de contexto."},
      {R"([{"caminho":"n","modo":"remover"}])", "Não removi n: o arquivo não existe."},
      {R"([{"caminho":"a","modo":"apagar"}])", "Modo inválido em a: use criar, editar ou remover."},
  };
  for (const auto& [patch, erro] : casos) {
    try {
      zerezi::PatchEstruturado::planejar(nlohmann::ordered_json::parse(patch), atuais, {});
      ADD_FAILURE() << patch;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), erro);
    }
  }
  try {
    zerezi::PatchEstruturado::planejar(nlohmann::ordered_json::parse(R"([{"caminho":"a","trecho_antigo":"q"}])"),
                                       atuais, {});
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Não editei a: o trecho antigo não foi encontrado. ")) << e.what();
  }
}

} // namespace
