// The catalogue: its checks model by model, the built-in copy, and loading
// from a real nginx on loopback with the cache and the built-in copy behind.
#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"

using namespace zerezi;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

json modelo(const std::string& id, json arquivos = json::array({{{"nome", "m-Q4_K_M.gguf"}, {"tamanho", 1000}}})) {
  return {{"id", id}, {"repo", "org/" + id}, {"arquivos", std::move(arquivos)}};
}

std::string catalogoCom(json modelos, json resto = json::object()) {
  json j = {{"formato", "zerezi.ia-local.catalogo.v1"}, {"modelos", std::move(modelos)}};
  j.update(resto);
  return j.dump();
}

std::vector<std::string> ids(const std::vector<ModeloParaBaixar>& ms) {
  std::vector<std::string> r;
  for (const auto& m : ms) r.push_back(m.id);
  return r;
}

std::optional<ModeloParaBaixar::Data> dia(const char* d) { return lerData(d); }

} // namespace

TEST(LeituraDoCatalogo, DescartaSoOQueEInvalido) {
  auto arquivo = [](std::string nome, json tamanho) {
    return json::array({{{"nome", std::move(nome)}, {"tamanho", std::move(tamanho)}}});
  };
  json semRepoComBarra = modelo("sem-barra");
  semRepoComBarra["repo"] = "sobarra";
  json semId = modelo("x");
  semId.erase("id");
  json semNome = modelo("sem-nome");
  json umRuim = modelo("um-ruim", json::array({{{"nome", "a.gguf"}, {"tamanho", 5}}, {{"nome", "b.gguf"}, {"tamanho", 0}}}));
  const std::string texto = catalogoCom(
      json::array({modelo("bom"), modelo("zero", arquivo("a.gguf", 0)), modelo("bin", arquivo("a.bin", 9)),
                   modelo("subida", arquivo("../a.gguf", 9)), modelo("raiz", arquivo("/a.gguf", 9)),
                   modelo("maiusculas", arquivo("pasta/A.GGUF", 9)), semRepoComBarra, semId, umRuim,
                   modelo("vazio", json::array()), 42, modelo("tamanho-texto", arquivo("a.gguf", "9")), semNome}),
      {{"atualizado", "2026-10-19"},
       {"familias", json::array({{{"id", "Qwen"}, {"orgNome", "Qwen"}, {"cor", " #615CED "}, {"logo", "logos/qwen.webp"}},
                                 {{"id", ""}},
                                 {{"orgNome", "sem id"}},
                                 {{"id", 7}, {"cor", "#abc"}},
                                 "texto"})},
       {"logos", {{"Qwen", "logos/qwen-1.2.webp"},
                  {"ponto", "logos/.qwen.webp"},
                  {"maiuscula", "logos/Qwen.webp"},
                  {"subida", "logos/a..b.webp"},
                  {"png", "logos/a.png"},
                  {"numero", 5}}}});

  const CatalogoLido lido = catalogo::lerCatalogoCompleto(texto);
  EXPECT_EQ(ids(lido.modelos), (std::vector<std::string>{"bom", "maiusculas", "sem-nome"}));
  for (const auto& m : lido.modelos) EXPECT_TRUE(m.curado) << m.id;
  EXPECT_EQ(lido.modelos.back().nome, "sem-nome");
  EXPECT_EQ(lido.modelos[1].arquivos.front().nome, "pasta/A.GGUF");

  ASSERT_EQ(lido.familias.size(), 2u);
  EXPECT_EQ(lido.familias[0], (FamiliaDoCatalogo{"Qwen", "Qwen", "logos/qwen.webp", 0xFF615CEDu}));
  EXPECT_EQ(lido.familias[1].id, "7");
  EXPECT_EQ(lido.familias[1].cor, std::nullopt);

  EXPECT_EQ(lido.logos, (std::map<std::string, std::string>{{"qwen", "logos/qwen-1.2.webp"}}));
  EXPECT_EQ(lido.atualizado, dia("2026-10-19"));
  EXPECT_EQ(catalogo::lerCatalogoCompleto(catalogoCom(json::array(), {{"atualizado", "ontem"}})).atualizado,
            std::nullopt);
}

TEST(LeituraDoCatalogo, RecusaOQueNaoEUmCatalogoNosso) {
  for (const std::string& texto : {std::string(R"({"formato":"zerezi.ia-local.catalogo.v2","modelos":[]})"),
                                  std::string(R"({"modelos":[]})"), std::string("[1,2]"), std::string("\"texto\"")}) {
    EXPECT_THROW(catalogo::lerCatalogoCompleto(texto), ErroDeFormatoDoCatalogo) << texto;
  }
  try {
    catalogo::lerCatalogoCompleto(R"({"formato":"outro"})");
  } catch (const ErroDeFormatoDoCatalogo& e) {
    EXPECT_STREQ(e.what(), "formato de catálogo desconhecido");
  }
  EXPECT_ANY_THROW(catalogo::lerCatalogoCompleto("{\"formato\": "));
  EXPECT_ANY_THROW(catalogo::lerCatalogoCompleto(std::string(100000, '[')));
}

TEST(LeituraDoCatalogo, CoresNomesELicencas) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cores = {
      {"#615ced", 0xFF615CEDu}, {"  #A1B2C3\t", 0xFFA1B2C3u}, {"#000000", 0xFF000000u}, {"615ced", std::nullopt},
      {"#615ced00", std::nullopt}, {"#abc", std::nullopt}, {"#61 5ce", std::nullopt}, {"#g15ced", std::nullopt},
      {"", std::nullopt}};
  for (const auto& [texto, cor] : cores) EXPECT_EQ(catalogo::corDoHex(texto), cor) << texto;

  const std::vector<std::pair<std::string, bool>> nomes = {
      {"a.gguf", true},     {"pasta/sub/a.gguf", true}, {"..a.gguf", true},  {"", false},
      {"/a.gguf", false},   {"a\\b.gguf", false},       {"c:a.gguf", false}, {"a//b.gguf", false},
      {"./a.gguf", false},  {"a/../b.gguf", false},     {"a/", false},       {"..", false}};
  for (const auto& [nome, seguro] : nomes) EXPECT_EQ(catalogo::nomeDeArquivoSeguro(nome), seguro) << nome;

  for (const char* l : {"Apache 2.0", "apache-2.0", "MIT", "mit", "BSD-3-Clause", "CC-BY-4.0", "cc0-1.0", "Unlicense"})
    EXPECT_TRUE(catalogo::licencaPermissiva(l)) << l;
  for (const char* l : {"MIT License", "CC-BY-NC-4.0", "llama3.1", "gemma", "", "other"})
    EXPECT_FALSE(catalogo::licencaPermissiva(l)) << l;
}

TEST(LeituraDoCatalogo, ValoresDeUmModelo) {
  ModeloParaBaixar m;
  m.repo = "Qwen/Qwen3-GGUF";
  m.arquivos = {{"q-00001-of-00002-Q4_K_M.gguf", 600, ""}, {"q-00002-of-00002-Q4_K_M.gguf", 400, ""}};
  m.parametrosB = 14.8;
  m.camadas = 40;
  m.kvBytesPorToken = 1234;
  m.contextoMaximo = 32768;
  const auto e = catalogo::especificacao(m);
  EXPECT_EQ(e.tamanho, 1000);
  EXPECT_EQ(e.parametrosB, 14.8);
  EXPECT_EQ(e.camadas, 40);
  EXPECT_EQ(e.kvPorToken, 1234);
  EXPECT_EQ(e.contextoMaximo, 32768);
  EXPECT_EQ(e.nome, "q-00001-of-00002-Q4_K_M.gguf");
  EXPECT_EQ(catalogo::especificacao(ModeloParaBaixar{}).nome, "");

  EXPECT_EQ(catalogo::autorOuDoRepo(m), "Qwen");
  m.autor = "bartowski";
  EXPECT_EQ(catalogo::autorOuDoRepo(m), "bartowski");

  EXPECT_FALSE(catalogo::novoEm(m, std::chrono::system_clock::now()));
  m.criadoEm = dia("2026-01-01");
  const auto criado = *m.criadoEm;
  EXPECT_TRUE(catalogo::novoEm(m, criado + std::chrono::days(45)));
  EXPECT_FALSE(catalogo::novoEm(m, criado + std::chrono::days(45) + std::chrono::seconds(1)));
  EXPECT_TRUE(catalogo::novoEm(m, criado - std::chrono::days(3)));
}

TEST(CatalogoEmbutido, TrazAsFamiliasEOsModelosDaVersao) {
  const CatalogoLido lido = catalogo::lerCatalogoCompleto(catalogo::embutido());
  EXPECT_EQ(ids(lido.modelos),
            (std::vector<std::string>{"qwen3.5-2b", "qwen3.5-4b", "qwen3.5-9b", "qwen3-14b", "qwen3-30b-a3b", "qwen3-32b",
                                      "qwen2.5-coder-7b", "qwen2.5-coder-14b", "ministral-3-3b", "ministral-3-8b",
                                      "ministral-3-14b", "gemma-4-e4b", "gemma-4-12b", "phi-4-mini", "phi-4",
                                      "deepseek-r1-distill-qwen-7b", "deepseek-r1-distill-qwen-14b", "granite-4.2-3b",
                                      "granite-4.2-8b", "qwen3.8-27b", "granite-4.2-30b", "gemma-4-31b",
                                      "gemma-4-26b-a4b", "gemma-4-e2b"}));
  EXPECT_EQ(lido.atualizado, dia("2026-10-19"));
  const std::vector<std::pair<std::string, std::uint32_t>> familias = {
      {"Qwen", 0xFF615CED}, {"Gemma", 0xFF4285F4}, {"Mistral", 0xFFFA520F},
      {"Phi", 0xFF0078D4},  {"DeepSeek", 0xFF4D6BFE}, {"Granite", 0xFF0F62FE}};
  ASSERT_EQ(lido.familias.size(), familias.size());
  for (std::size_t i = 0; i < familias.size(); ++i) {
    EXPECT_EQ(lido.familias[i].id, familias[i].first);
    EXPECT_EQ(lido.familias[i].cor, familias[i].second);
    EXPECT_TRUE(caminhoDeLogoSeguro(lido.familias[i].logo)) << lido.familias[i].logo;
  }
  for (std::size_t i = 0; i < lido.modelos.size(); ++i) {
    const auto& m = lido.modelos[i];
    EXPECT_EQ(m.arquivos.size(), 1u) << m.id;
    EXPECT_EQ(EspecificacaoDoModelo::quantizacaoDoNome(m.arquivos.front().nome), "Q4_K_M") << m.id;
    EXPECT_TRUE(m.licenca == "Apache 2.0" || m.licenca == "MIT") << m.id;
    EXPECT_EQ(m.descricao.size(), 3u) << m.id;
    for (const char* idioma : {"pt", "en", "ja"}) EXPECT_FALSE(m.descricao.at(idioma).empty()) << m.id;
    const bool recomendado = std::find(m.tags.begin(), m.tags.end(), "recomendado") != m.tags.end();
    EXPECT_EQ(recomendado, m.id == "qwen3.5-4b" || m.id == "qwen3.5-9b") << m.id;
    EXPECT_EQ(m.descoberto, i >= lido.modelos.size() - 5) << m.id;
    EXPECT_TRUE(std::any_of(lido.familias.begin(), lido.familias.end(), [&](const auto& f) { return f.id == m.familia; }))
        << m.id;
  }
}

// Loading through the real fetch, from nginx with a test CA trusted beside
// the program's roots.
class CarregamentoDoCatalogo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (teste::ServidorNginxDeTeste::indisponivel()) return;
    nginx_ = new teste::ServidorNginxDeTeste("    location = /ia-local/quebrado.json { return 500; }\n");
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
    ia_local::refazerContextoTlsIaLocal("", "");
  }
  void SetUp() override {
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
    ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx_->pasta() + "/cert.pem"));
    gchar* p = g_dir_make_tmp("catalogo-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
  }
  void TearDown() override {
    std::error_code e;
    if (!pasta_.empty()) fs::remove_all(pasta_, e);
  }

  std::vector<std::string> carregar(const std::string& caminho, std::optional<std::string> cache) {
    CatalogoIaLocal c;
    c.enderecoDoCatalogo = nginx_->endereco(caminho);
    c.cache = std::move(cache);
    auto r = ids(base::rodar(c.carregar()));
    EXPECT_TRUE(c.lido.has_value());
    if (c.lido) {
      EXPECT_EQ(ids(c.lido->modelos), r);
    }
    return r;
  }

  static teste::ServidorNginxDeTeste* nginx_;
  std::string pasta_;
};
teste::ServidorNginxDeTeste* CarregamentoDoCatalogo::nginx_ = nullptr;

TEST_F(CarregamentoDoCatalogo, DoSiteGuardaACopiaEDepoisCaiNaCopiaENaEmbutida) {
  const std::string bom = catalogoCom(json::array({modelo("a"), modelo("b")}));
  nginx_->servir("/ia-local/catalogo.json", bom);
  const CatalogoLido lido = base::rodar(carregarCatalogo(pasta_, nginx_->endereco("/ia-local/catalogo.json")));
  EXPECT_EQ(ids(lido.modelos), (std::vector<std::string>{"a", "b"}));
  const std::string cache = pasta_ + "/catalogo.json";
  EXPECT_EQ(teste::lerArquivo(cache), bom);
  EXPECT_FALSE(fs::exists(cache + ".tmp"));

  const std::vector<std::pair<std::string, std::string>> ruins = {
      {"malformado", "{\"formato\": \"zerezi.ia-local.catalogo.v1\", \"modelos\": ["},
      {"outro-formato", R"({"formato":"outro.v1","modelos":[{"id":"x","repo":"o/x","arquivos":[{"nome":"x.gguf","tamanho":1}]}]})"},
      {"sem-modelo-valido", catalogoCom(json::array({modelo("z", json::array({{{"nome", "z.gguf"}, {"tamanho", 0}}}))}))},
      {"sem-modelos", catalogoCom(json::array())},
  };
  for (const auto& [nome, corpo] : ruins) {
    nginx_->servir("/ia-local/" + nome + ".json", corpo);
    EXPECT_EQ(carregar("/ia-local/" + nome + ".json", cache), (std::vector<std::string>{"a", "b"})) << nome;
    EXPECT_EQ(teste::lerArquivo(cache), bom) << nome;
  }
  EXPECT_EQ(carregar("/ia-local/quebrado.json", cache), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(carregar("/ia-local/nao-existe.json", cache), (std::vector<std::string>{"a", "b"}));

  // No usable cache either: the built-in copy.
  const auto embutidos = ids(catalogo::lerCatalogoCompleto(catalogo::embutido()).modelos);
  ASSERT_EQ(embutidos.size(), 24u);
  EXPECT_EQ(carregar("/ia-local/quebrado.json", std::nullopt), embutidos);
  EXPECT_EQ(carregar("/ia-local/quebrado.json", pasta_ + "/nenhum.json"), embutidos);
  teste::escreverArquivo(cache, catalogoCom(json::array({modelo("z", json::array())})));
  EXPECT_EQ(carregar("/ia-local/quebrado.json", cache), embutidos);
  teste::escreverArquivo(cache, "lixo");
  EXPECT_EQ(carregar("/ia-local/outro-formato.json", cache), embutidos);

  // A newer site copy replaces the cache.
  const std::string novo = catalogoCom(json::array({modelo("c")}));
  nginx_->servir("/ia-local/catalogo.json", novo);
  EXPECT_EQ(carregar("/ia-local/catalogo.json", cache), (std::vector<std::string>{"c"}));
  EXPECT_EQ(teste::lerArquivo(cache), novo);
}

TEST_F(CarregamentoDoCatalogo, CopiaQueNaoSeGravaNaoAtrapalha) {
  nginx_->servir("/ia-local/catalogo.json", catalogoCom(json::array({modelo("a")})));
  // The cache's folder cannot be made: a file stands where it would be.
  teste::escreverArquivo(pasta_ + "/arquivo", "x");
  EXPECT_EQ(carregar("/ia-local/catalogo.json", pasta_ + "/arquivo/catalogo.json"), (std::vector<std::string>{"a"}));
}

TEST_F(CarregamentoDoCatalogo, SiteForaDoArUsaACopia) {
  // A port nobody listens on: refused at once.
  teste::escreverArquivo(pasta_ + "/catalogo.json", catalogoCom(json::array({modelo("guardado")})));
  CatalogoIaLocal c;
  c.enderecoDoCatalogo = "https://127.0.0.1:9/ia-local/catalogo.json";
  c.cache = pasta_ + "/catalogo.json";
  EXPECT_EQ(ids(base::rodar(c.carregar())), (std::vector<std::string>{"guardado"}));
  EXPECT_EQ(base::rodar(CatalogoIaLocal::_buscarDeVerdade("não é endereço")), std::nullopt);
}

TEST_F(CarregamentoDoCatalogo, BuscaAceitaSoUtf8Estrito) {
  nginx_->servir("/bom.txt", "catálogo");
  nginx_->servir("/ruim.txt", "cat\xe1logo");
  EXPECT_EQ(base::rodar(CatalogoIaLocal::_buscarDeVerdade(nginx_->endereco("/bom.txt"))), "catálogo");
  EXPECT_EQ(base::rodar(CatalogoIaLocal::_buscarDeVerdade(nginx_->endereco("/ruim.txt"))), std::nullopt);
  EXPECT_EQ(base::rodar(CatalogoIaLocal::_buscarDeVerdade(nginx_->endereco("/ia-local/quebrado.json"))), std::nullopt);
}
