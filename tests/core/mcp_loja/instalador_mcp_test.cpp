// The local installer's steps with fake node and npm scripts on a private
// PATH and the fake service as an HTTPS registry: the Node.js check, npm's
// failures, the registry answers that are refused before anything is made,
// and the command line it hands back.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/mcp_loja/instalador_mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "rede/transporte_http.hpp"
#include "tests/core/mcp_loja/apoio_da_loja.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using JsonDoInstalador = nlohmann::ordered_json;

// The text an installer step failed with; empty when it did not fail.
template <typename T>
std::string falhaDoInstalador(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

ItemDaLoja itemNpmDoInstalador() {
  JsonDoInstalador curadoria = teste::curadoriaAprovadaDaLoja();
  curadoria["destino"] = "local";
  return ItemDaLoja::fromJson(ValorJson(JsonDoInstalador{
      {"slug", "arquivos"},
      {"nome", "Arquivos"},
      {"visibilidade", "publica"},
      {"comando", "npx -y @zz/arquivos@1.2.3 --root /data"},
      {"pacote_npm", "@zz/arquivos"},
      {"versao_npm", "1.2.3"},
      {"bin_npm", "arquivos"},
      {"ferramentas", {{{"nome", "ler"}, {"acesso", "leitura"}, {"evidencia", "src/ler.ts"}}}},
      {"curadoria", curadoria}}));
}

TEST(InstaladorMcpTest, CommandLineOfTheInstalledExecutable) {
  struct Caso {
    std::string comando, pacote, argumentos;
  };
  const Caso casos[] = {
      {"npx -y @zz/arquivos@1.2.3 --root /data", "@zz/arquivos", "--root /data"},
      {"npx -y pacote --x 1", "pacote", "--x 1"},
      {"npx -y pacote@1.0.0", "pacote", ""},
      {"npx -y outro --x", "pacote", ""},
      {"npx -y pacote-extra@2 --y", "pacote", "-extra@2 --y"}, // matched literally, no word boundary
  };
  for (const auto& c : casos)
    EXPECT_EQ(InstaladorMcpLocal::_argumentosDepoisDoPacote(c.comando, c.pacote), c.argumentos) << c.comando;
  EXPECT_EQ(InstaladorMcpLocal::_comandoFinal("/a b/arquivos", "npx -y @zz/arquivos@1.2.3 --root /data", "@zz/arquivos"),
            "\"/a b/arquivos\" --root /data");
  EXPECT_EQ(InstaladorMcpLocal::_comandoFinal("/a/arquivos", "node servidor.js", "@zz/arquivos"), "\"/a/arquivos\"");
  EXPECT_EQ(InstaladorMcpLocal::_citar("/um \"dois\"/x"), "\"/um \\\"dois\\\"/x\"");
  EXPECT_EQ(InstaladorMcpLocal::_executavelEm("/p", "bin"), "/p/node_modules/.bin/bin");
  EXPECT_TRUE(InstaladorMcpLocal::_iguais("abc", "abc"));
  EXPECT_FALSE(InstaladorMcpLocal::_iguais("abc", "abd"));
  EXPECT_FALSE(InstaladorMcpLocal::_iguais("abc", "abcd"));
}

class InstaladorComPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    xdgAntes_ = xdg ? std::optional<std::string>(xdg) : std::nullopt;
    setenv("XDG_DATA_HOME", (path.pasta() + "/dados").c_str(), 1);
  }
  void TearDown() override {
    if (xdgAntes_) {
      setenv("XDG_DATA_HOME", xdgAntes_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  fs::path pastaMcp() const { return fs::path(plataforma::pastaDeSuporteDoAplicativo()) / "mcp"; }

  teste::PathFalso path;
  std::optional<std::string> xdgAntes_;
};

TEST_F(InstaladorComPathTest, NodeMustBeTwentyOrNewer) {
  const std::string antigo = "Este MCP exige Node.js 20 ou mais recente. Encontrado: ";
  struct Caso {
    const char* script;
    std::string falha;
  };
  const Caso casos[] = {
      {"echo v18.19.0", antigo + "v18.19.0."},
      {"echo 20", ""},
      {"echo v22.1.0", ""},
      {"echo v20.0.0 >&2", ""},
      {"echo v22.1.0; exit 3", antigo + "v22.1.0."},
      {"exit 1", antigo + "não instalado."},
      {"echo nada", antigo + "nada."},
  };
  for (const auto& c : casos) {
    path.script("node", c.script);
    EXPECT_EQ(falhaDoInstalador(InstaladorMcpLocal::_validarNode()), c.falha) << c.script;
  }
  fs::remove(path.bin() + "/node");
  EXPECT_EQ(falhaDoInstalador(InstaladorMcpLocal::_validarNode()),
            "Instale o Node.js 20 ou mais recente para usar este MCP.");
}

TEST_F(InstaladorComPathTest, NpmRunsWithoutScriptsAndItsFailuresNameTheLastLine) {
  std::vector<ProgressoInstalacaoMcp> relatos;
  auto anotar = [&relatos](const ProgressoInstalacaoMcp& p) { relatos.push_back(p); };
  const std::string pasta = path.pasta() + "/prefixo";

  path.script("npm", path.anotar("npm") + "\necho 'npm ERR! primeiro'\necho 'npm ERR! boom' >&2\nexit 1");
  EXPECT_EQ(falhaDoInstalador(InstaladorMcpLocal::_npmInstall("/tmp/p.tgz", pasta, anotar)),
            "npm terminou com código 1: npm ERR! boom");
  ASSERT_EQ(path.anotados("npm").size(), 1u);
  EXPECT_EQ(path.anotados("npm")[0], "install --prefix " + pasta +
                                         " --ignore-scripts --no-audit --no-fund --progress=false --registry=" +
                                         transporte::semBarrasNoFim(InstaladorMcpLocal::registry()) + " /tmp/p.tgz");
  ASSERT_EQ(relatos.size(), 2u);
  EXPECT_EQ(relatos[0].etapa, "Instalando dependências");
  EXPECT_EQ(relatos[0].detalhe, "npm ERR! primeiro");

  path.script("npm", "exit 1");
  EXPECT_EQ(falhaDoInstalador(InstaladorMcpLocal::_npmInstall("/tmp/p.tgz", pasta, anotar)),
            "npm terminou com código 1.");

  relatos.clear();
  // Only sh's own commands are on the private PATH.
  path.script("npm", "l=''; i=0; while [ $i -lt 300 ]; do l=\"${l}y\"; i=$((i+1)); done; echo \"$l\"; echo; echo '  fim  '");
  EXPECT_EQ(falhaDoInstalador(InstaladorMcpLocal::_npmInstall("/tmp/p.tgz", pasta, anotar)), "");
  ASSERT_EQ(relatos.size(), 2u) << "an empty line is not reported";
  EXPECT_EQ(relatos[0].detalhe, std::string(180, 'y'));
  EXPECT_EQ(relatos[1].detalhe, "fim");

  fs::remove(path.bin() + "/npm");
  EXPECT_EQ(falhaDoInstalador(InstaladorMcpLocal::_npmInstall("/tmp/p.tgz", pasta, anotar)),
            "Node.js/npm não foi encontrado neste computador.");
}

TEST_F(InstaladorComPathTest, OnlyUsableEntriesAndNonNpmCommandsComeBackUnrun) {
  path.script("node", path.anotar("node") + "\necho v22.0.0");
  ItemDaLoja semCuradoria = itemNpmDoInstalador();
  semCuradoria.curadoria.reset();
  EXPECT_EQ(falhaDoInstalador(InstaladorMcpLocal::instalar(semCuradoria, {}, semCuradoria.comando)), "Em implementação");

  ItemDaLoja semNpm = itemNpmDoInstalador();
  semNpm.pacoteNpm.clear();
  EXPECT_EQ(base::rodar(InstaladorMcpLocal::instalar(semNpm, {}, "  node servidor.js --x  ")), "node servidor.js --x");
  EXPECT_TRUE(path.anotados("node").empty()) << "nothing is checked or run for a plain command";
  EXPECT_FALSE(fs::exists(pastaMcp()));
}

// The fake service as the registry, over HTTPS with its own CA.
class InstaladorNoRegistroTest : public InstaladorComPathTest {
protected:
  // Before any fixture narrows PATH: the certificate comes from openssl.
  static void SetUpTestSuite() {
    try {
      servico = std::make_unique<fakes::ServicoDeConta>(fakes::ServicoDeConta::ComTls{});
    } catch (const std::exception& e) {
      motivo = e.what();
    }
  }
  static void TearDownTestSuite() { servico.reset(); }
  void SetUp() override {
    InstaladorComPathTest::SetUp();
    if (!servico) GTEST_SKIP() << motivo;
    servico->esquecerPedidos();
    registroAntes_ = InstaladorMcpLocal::registry();
    InstaladorMcpLocal::registry() = servico->endereco() + "/";
    fabricaAntes_ = transporte::clienteHttp();
    transporte::clienteHttp() = [s = servico.get()] { return s->sessaoQueConfia(); };
    path.script("node", "echo v22.0.0");
    path.script("npm", path.anotar("npm") + "\nexit 1");
  }
  void TearDown() override {
    if (servico) {
      InstaladorMcpLocal::registry() = registroAntes_;
      transporte::clienteHttp() = fabricaAntes_;
    }
    InstaladorComPathTest::TearDown();
  }
  // The registry's answer for the entry's version.
  void metadados(const std::string& tarball, const std::string& integrity) {
    servico->responder("GET", "/@zz/arquivos/1.2.3",
                       fakes::RespostaDoServico{200, JsonDoInstalador{{"dist", {{"tarball", tarball},
                                                                                 {"integrity", integrity}}}}
                                                         .dump()});
  }
  std::string instalarItem(std::vector<ProgressoInstalacaoMcp>* relatos = nullptr) {
    const ItemDaLoja item = itemNpmDoInstalador();
    return falhaDoInstalador(InstaladorMcpLocal::instalar(item, [relatos](const ProgressoInstalacaoMcp& p) {
      if (relatos) relatos->push_back(p);
    }, item.comando));
  }

  static inline std::unique_ptr<fakes::ServicoDeConta> servico;
  static inline std::string motivo;
  std::string registroAntes_;
  transporte::FabricaDeClientes fabricaAntes_;
};

TEST_F(InstaladorNoRegistroTest, UnverifiablePackagesAreRefusedBeforeAnyFolderIsMade) {
  const std::string sha512 = "sha512-" + std::string(86, 'A') + "==";
  const std::string tarball = servico->endereco() + "/t/arquivos-1.2.3.tgz";
  struct Caso {
    std::string tarball, integrity;
  };
  const std::string porta = servico->endereco().substr(servico->endereco().rfind(':'));
  const Caso casos[] = {
      {"http" + tarball.substr(5), sha512},
      {"https://127.0.0.2" + porta + "/t/arquivos-1.2.3.tgz", sha512},
      {"https://127.0.0.1:1/t/arquivos-1.2.3.tgz", sha512},
      {tarball, "sha1-abc="},
      {"", sha512},
  };
  for (const auto& c : casos) {
    metadados(c.tarball, c.integrity);
    EXPECT_EQ(instalarItem(), "O registry não devolveu um pacote verificável.") << c.tarball << " " << c.integrity;
  }
  EXPECT_FALSE(fs::exists(pastaMcp()));
  // The package's name and version each travel as one encoded path segment.
  ASSERT_FALSE(servico->pedidos().empty());
  const auto& pedido = servico->pedidos().back();
  EXPECT_EQ(pedido.caminho, "/@zz/arquivos/1.2.3");
  EXPECT_EQ(pedido.cabecalho("user-agent"), std::optional<std::string>("ChatZereziIA MCP installer"));

  servico->responder("GET", "/@zz/arquivos/1.2.3", fakes::RespostaDoServico{404, "{}"});
  EXPECT_EQ(instalarItem(), "Registry respondeu HTTP 404.");
}

TEST_F(InstaladorNoRegistroTest, ADownloadThatFailsItsChecksLeavesNothingBehind) {
  const std::string corpo = "não é o pacote publicado";
  std::vector<ProgressoInstalacaoMcp> relatos;
  servico->responder("GET", "/t/arquivos-1.2.3.tgz", fakes::RespostaDoServico{200, corpo});
  metadados(servico->endereco() + "/t/arquivos-1.2.3.tgz", "sha512-" + std::string(86, 'A') + "==");
  EXPECT_EQ(instalarItem(&relatos), "O pacote baixado não confere com o SHA-512 publicado.");
  ASSERT_GE(relatos.size(), 3u);
  EXPECT_EQ(relatos[0].etapa, "Conferindo o pacote revisado");
  EXPECT_EQ(relatos[1].etapa, "Baixando pacote");
  EXPECT_EQ(relatos[1].baixados, static_cast<std::int64_t>(corpo.size()));
  EXPECT_EQ(relatos.back().etapa, "Verificando integridade");
  EXPECT_TRUE(fs::is_empty(pastaMcp() / "downloads"));
  EXPECT_TRUE(fs::is_empty(pastaMcp() / "arquivos"));

  servico->responder("GET", "/t/arquivos-1.2.3.tgz", fakes::RespostaDoServico{503, "{}"});
  EXPECT_EQ(instalarItem(), "Download respondeu HTTP 503.");
  EXPECT_TRUE(path.anotados("npm").empty()) << "npm never saw an unchecked package";
}

TEST_F(InstaladorNoRegistroTest, ATarballAboveTheLimitIsRefused) {
  servico->responder("GET", "/t/grande.tgz",
                     fakes::RespostaDoServico{200, std::string(InstaladorMcpLocal::kLimiteDoPacote + 1, 'x')});
  metadados(servico->endereco() + "/t/grande.tgz", "sha512-" + std::string(86, 'A') + "==");
  EXPECT_EQ(instalarItem(), "O pacote passa do limite de 64 MB.");
  EXPECT_TRUE(fs::is_empty(pastaMcp() / "downloads"));
  servico->responder("GET", "/t/grande.tgz", fakes::RespostaDoServico{404, "{}"}); // frees the body
}

} // namespace
} // namespace zerezi
