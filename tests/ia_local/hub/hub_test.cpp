// Hub searches and repository reads: the requests made, the answers' reading
// into variants, and a hub that fails, against static answers on nginx.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/hub_de_modelos.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

constexpr const char* kHub = "https://hub.exemplo";

json arquivo(const std::string& caminho, json tamanho, std::string oid = "") {
  json j = {{"type", "file"}, {"path", caminho}, {"size", std::move(tamanho)}};
  if (!oid.empty()) j["lfs"] = {{"oid", oid}, {"size", 1}};
  return j;
}

struct Variante {
  std::string rotulo;
  std::vector<std::string> arquivos;
  std::int64_t tamanho;
  bool operator==(const Variante&) const = default;
};

std::vector<Variante> variantes(const RepositorioHf& r) {
  std::vector<Variante> v;
  for (const auto& o : r.opcoes) {
    Variante x{o.rotulo, {}, o.tamanho()};
    for (const auto& a : o.arquivos) x.arquivos.push_back(a.nome);
    v.push_back(std::move(x));
  }
  return v;
}

std::ostream& operator<<(std::ostream& os, const Variante& v) {
  os << v.rotulo << " " << v.tamanho << " [";
  for (const auto& a : v.arquivos) os << a << " ";
  return os << "]";
}

const std::string kArvore =
    json::array({
        {{"type", "directory"}, {"path", "sub"}},
        arquivo("README.md", 10),
        arquivo("Modelo-Q8_0-00002-of-00003.gguf", 300),
        arquivo("Modelo-Q8_0-00001-of-00003.gguf", 300, "ABCDEF0123"),
        arquivo("sub/Modelo-F16.GGUF", 50),
        arquivo("Modelo-Q6_K-00001-of-00002.gguf", 200), // its second part is missing
        arquivo("Modelo-Q8_0-00003-of-00003.gguf", 100),
        arquivo("mmproj-Modelo-f16.gguf", 5),
        arquivo("sub/MMPROJ.gguf", 5),
        arquivo("../fora.gguf", 5),
        arquivo("Modelo-Q4_K_M.gguf", 40),
        arquivo("estranho.gguf", 45),
        {{"type", "file"}, {"path", "sem-tamanho.gguf"}},
        "não é objeto",
    })
        .dump();

} // namespace

TEST(RepositorioDoHub, AgrupaPartesEOrdenaPorTamanho) {
  const std::string detalhes = json{{"id", "Org/Modelo-GGUF"}, {"gated", false}, {"cardData", {{"license", "apache-2.0"},
                                    {"license_link", "https://exemplo/licenca"}}}}.dump();
  const RepositorioHf r = catalogo::lerRepositorioHf("Org/Modelo-GGUF", detalhes, kArvore, kHub);
  EXPECT_EQ(r.id, "Org/Modelo-GGUF");
  EXPECT_FALSE(r.restrito);
  EXPECT_EQ(r.licenca, "apache-2.0");
  EXPECT_EQ(r.licencaUrl, "https://exemplo/licenca");
  EXPECT_EQ(variantes(r), (std::vector<Variante>{
                              {"sem-tamanho", {"sem-tamanho.gguf"}, 0},
                              {"Q4_K_M", {"Modelo-Q4_K_M.gguf"}, 40},
                              {"estranho", {"estranho.gguf"}, 45},
                              {"F16", {"sub/Modelo-F16.GGUF"}, 50},
                              {"Q8_0",
                               {"Modelo-Q8_0-00001-of-00003.gguf", "Modelo-Q8_0-00002-of-00003.gguf",
                                "Modelo-Q8_0-00003-of-00003.gguf"},
                               700},
                          }));
  const auto& q8 = r.opcoes.back();
  EXPECT_EQ(q8.arquivos.front().sha256, "abcdef0123");
  EXPECT_EQ(q8.arquivos[1].sha256, "");

  const ModeloParaBaixar m = r.paraBaixar(q8);
  EXPECT_EQ(m.id, "org--modelo-gguf-q8_0");
  EXPECT_EQ(m.nome, "Modelo-GGUF Q8_0");
  EXPECT_EQ(m.repo, "Org/Modelo-GGUF");
  EXPECT_EQ(m.arquivos, q8.arquivos);
  EXPECT_EQ(m.licenca, "apache-2.0");
  EXPECT_EQ(m.licencaUrl, "https://exemplo/licenca");
  EXPECT_FALSE(m.curado);
  EXPECT_TRUE(m.familia.empty() && m.autor.empty() && m.logo.empty() && m.tags.empty() && m.descricao.empty());
  EXPECT_FALSE(m.parametrosB || m.camadas || m.kvBytesPorToken || m.contextoMaximo);
}

TEST(RepositorioDoHub, RestricaoELicenca) {
  struct Caso {
    json detalhes;
    bool restrito;
    std::string licenca;
    std::string licencaUrl;
  };
  const std::string pagina = std::string(kHub) + "/o/r";
  const std::vector<Caso> casos = {
      {json::object(), false, "", pagina},
      {{{"gated", "manual"}}, true, "", pagina},
      {{{"gated", true}}, true, "", pagina},
      {{{"gated", false}, {"tags", {"gguf", "license:mit", "license:other"}}}, false, "mit", pagina},
      {{{"cardData", {{"license_link", "LICENSE"}}}, {"tags", {"license:mit"}}}, false, "mit", pagina},
      {{{"cardData", {{"license", "llama3"}, {"license_link", "http://x/l"}}}, {"tags", {"license:mit"}}}, false, "llama3",
       "http://x/l"},
      {{{"cardData", "texto"}, {"tags", "license:mit"}}, false, "", pagina},
  };
  for (const auto& c : casos) {
    const auto r = catalogo::lerRepositorioHf("o/r", c.detalhes.dump(), "[]", kHub);
    EXPECT_EQ(r.restrito, c.restrito) << c.detalhes;
    EXPECT_EQ(r.licenca, c.licenca) << c.detalhes;
    EXPECT_EQ(r.licencaUrl, c.licencaUrl) << c.detalhes;
    EXPECT_TRUE(r.opcoes.empty());
  }
  for (const auto& [detalhes, arvore] : std::vector<std::pair<std::string, std::string>>{
           {"[]", "[]"}, {"{}", "{}"}, {"{}", "não é json"}, {"{}", json::array({arquivo("a.gguf", "12")}).dump()}}) {
    try {
      catalogo::lerRepositorioHf("o/r", detalhes, arvore, kHub);
      ADD_FAILURE() << detalhes << " " << arvore;
    } catch (const ErroDoHub& e) {
      EXPECT_EQ(e.tipo(), ErroDoHub::Tipo::decodificacao) << detalhes << " " << arvore;
    }
  }
}

TEST(BuscaNoHub, LeSoOsResultadosComDono) {
  const std::string resposta = json::array({
                                   {{"id", "bartowski/Qwen3-GGUF"}, {"downloads", 1200}, {"likes", 30},
                                    {"tags", {"gguf", "license:apache-2.0"}}},
                                   {{"modelId", "unsloth/Phi-GGUF"}, {"tags", "license:mit"}},
                                   {{"id", "semdono"}, {"downloads", 5}},
                                   {{"id", ""}, {"modelId", "o/x"}, {"downloads", 7.9}},
                                   42,
                               })
                                   .dump();
  const auto r = catalogo::lerBuscaHf(resposta);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (ResultadoDaBusca{"bartowski/Qwen3-GGUF", 1200, 30, "apache-2.0"}));
  EXPECT_EQ(r[0].autor(), "bartowski");
  EXPECT_EQ(r[0].nome(), "Qwen3-GGUF");
  EXPECT_EQ(r[1], (ResultadoDaBusca{"unsloth/Phi-GGUF", 0, 0, ""}));
  EXPECT_EQ(r[2], (ResultadoDaBusca{"o/x", 7, 0, ""}));
  EXPECT_TRUE(catalogo::lerBuscaHf("{\"error\":\"x\"}").empty());
  EXPECT_TRUE(catalogo::lerBuscaHf("<html>").empty());
}

TEST(BuscaNoHub, PedidosQueFaz) {
  std::vector<std::string> pedidos;
  CatalogoIaLocal c;
  c.hub = kHub;
  c.buscar = [&](std::string endereco) -> base::Tarefa<std::optional<std::string>> {
    pedidos.push_back(endereco);
    // A list for the search and the tree, an object for the details.
    const bool detalhes = endereco.find("expand") != std::string::npos;
    co_return detalhes ? "{}" : "[]";
  };
  EXPECT_TRUE(base::rodar(c.buscarNoHuggingFace(" \t ")).empty());
  EXPECT_TRUE(pedidos.empty());
  base::rodar(c.buscarNoHuggingFace("  qwen 3&x=1  "));
  base::rodar(c.abrirRepositorio("Org/Nome?x#y"));
  base::rodar(c.abrirRepositorio("../.."));
  EXPECT_EQ(pedidos, (std::vector<std::string>{
                         std::string(kHub) + "/api/models?search=qwen%203%26x%3D1&filter=gguf&sort=downloads&direction=-1&limit=30",
                         std::string(kHub) + "/api/models/Org/Nome%3Fx%23y?expand%5B%5D=gated&expand%5B%5D=cardData&expand%5B%5D=tags",
                         std::string(kHub) + "/api/models/Org/Nome%3Fx%23y/tree/main?recursive=true",
                         std::string(kHub) + "/api/models/%2E%2E/%2E%2E?expand%5B%5D=gated&expand%5B%5D=cardData&expand%5B%5D=tags",
                         std::string(kHub) + "/api/models/%2E%2E/%2E%2E/tree/main?recursive=true",
                     }));
}

// The hub as static files on nginx: a repository's details beside its tree.
class HubNoNginx : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (teste::ServidorNginxDeTeste::indisponivel()) return;
    nginx_ = new teste::ServidorNginxDeTeste(
        "    location ~ ^/api/models/[^/]+/[^/]+$ { try_files /detalhes$uri.json =404; }\n"
        "    location = /api/models { try_files /busca.json =404; }\n"
        "    location /quebrado/ { return 500; }\n");
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
    ia_local::refazerContextoTlsIaLocal("", "");
  }
  void SetUp() override {
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
    ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx_->pasta() + "/cert.pem"));
  }
  static teste::ServidorNginxDeTeste* nginx_;
};
teste::ServidorNginxDeTeste* HubNoNginx::nginx_ = nullptr;

TEST_F(HubNoNginx, BuscaEAbreUmRepositorio) {
  nginx_->servir("/busca.json", json::array({{{"id", "Org/Modelo-GGUF"}, {"downloads", 9}}}).dump());
  nginx_->servir("/detalhes/api/models/Org/Modelo-GGUF.json", json{{"gated", "auto"}, {"tags", {"license:mit"}}}.dump());
  nginx_->servir("/api/models/Org/Modelo-GGUF/tree/main", kArvore);
  CatalogoIaLocal c;
  c.hub = nginx_->endereco("");
  const auto achados = base::rodar(c.buscarNoHuggingFace("modelo"));
  ASSERT_EQ(achados.size(), 1u);
  EXPECT_EQ(achados[0].id, "Org/Modelo-GGUF");

  const RepositorioHf r = base::rodar(c.abrirRepositorio(achados[0].id));
  EXPECT_TRUE(r.restrito);
  EXPECT_EQ(r.licenca, "mit");
  EXPECT_EQ(r.licencaUrl, nginx_->endereco("/Org/Modelo-GGUF"));
  ASSERT_EQ(r.opcoes.size(), 5u);
  EXPECT_EQ(r.opcoes.back().tamanho(), 700);

  // A repository the hub does not know: no details.
  try {
    base::rodar(c.abrirRepositorio("Org/Outro"));
    ADD_FAILURE();
  } catch (const ErroDoHub& e) {
    EXPECT_EQ(e.tipo(), ErroDoHub::Tipo::rede);
    EXPECT_STREQ(e.what(), "sem resposta");
  }
}

TEST_F(HubNoNginx, HubQueFalhaEErroDeRede) {
  for (const std::string& endereco : {nginx_->endereco("/quebrado"), nginx_->endereco("/vazio"), std::string("https://127.0.0.1:9")}) {
    CatalogoIaLocal c;
    c.hub = endereco;
    for (int pedido = 0; pedido < 2; ++pedido) {
      try {
        if (pedido == 0)
          base::rodar(c.buscarNoHuggingFace("qwen"));
        else
          base::rodar(c.abrirRepositorio("Org/Modelo-GGUF"));
        ADD_FAILURE() << endereco << " " << pedido;
      } catch (const ErroDoHub& e) {
        EXPECT_EQ(e.tipo(), ErroDoHub::Tipo::rede) << endereco;
      }
    }
  }
}
