// The local installer against a real npm registry (verdaccio on loopback,
// over HTTPS with the test CA) and the real node and npm: a package's
// install script never runs, a tarball that is not the reviewed or the
// published one is refused with nothing left behind, and an earlier copy
// left without its executable is replaced.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/mcp_loja/instalador_mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/mcp_loja/apoio_da_loja.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using JsonDoRegistro = nlohmann::ordered_json;

const std::string kVerdaccio = std::string(ZEREZI_RAIZ) + "/third_party/mcp/node_modules/.bin/verdaccio";

int portaLivreDoRegistro() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
  close(s);
  return ok ? ntohs(a.sin_port) : 0;
}

std::string sha256DoArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

void escreverNoRegistro(const fs::path& caminho, const std::string& texto) {
  fs::create_directories(caminho.parent_path());
  std::ofstream(caminho) << texto;
}

// One verdaccio for the suite, its storage in a temporary folder; the fake
// service's certificate is the test CA that every client trusts.
class InstaladorNoVerdaccioTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    gchar* node = g_find_program_in_path("node");
    gchar* npm = g_find_program_in_path("npm");
    const bool temFerramentas = node && npm;
    g_free(node);
    g_free(npm);
    if (!temFerramentas) {
      motivo_ = "node and npm are needed";
      return;
    }
    if (!fs::exists(kVerdaccio)) {
      motivo_ = "verdaccio is missing: run scripts/install-mcp-test.sh";
      return;
    }
    try {
      tls_ = new fakes::ServicoDeConta(fakes::ServicoDeConta::ComTls{});
    } catch (const std::exception& e) {
      motivo_ = e.what();
      return;
    }
    gchar* p = g_dir_make_tmp("instalador-mcp-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    const int porta = portaLivreDoRegistro();
    endereco_ = "https://127.0.0.1:" + std::to_string(porta);
    escreverNoRegistro(pasta_ + "/config.yaml",
                       "storage: " + pasta_ + "/storage\n"
                       "max_body_size: 10mb\n"
                       "listen: " + endereco_ + "\n"
                       "https:\n  key: " + tls_->arquivoDaChave() + "\n  cert: " + tls_->arquivoDoCertificado() + "\n"
                       "uplinks: {}\n"
                       "packages:\n  '**':\n    access: $all\n    publish: $all\n"
                       "log: { type: stdout, format: pretty, level: error }\n");
    // npm keeps its cache and settings out of the person's home.
    escreverNoRegistro(pasta_ + "/npmrc", "");
    setenv("npm_config_cache", (pasta_ + "/cache-npm").c_str(), 1);
    setenv("npm_config_userconfig", (pasta_ + "/npmrc").c_str(), 1);
    setenv("npm_config_cafile", tls_->arquivoDoCertificado().c_str(), 1);
    setenv("npm_config_update_notifier", "false", 1);

    const std::string config = pasta_ + "/config.yaml";
    const char* argv[] = {kVerdaccio.c_str(), "--config", config.c_str(), nullptr};
    GSubprocessLauncher* lancador = g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    // A test program that dies takes the registry with it.
    g_subprocess_launcher_set_child_setup(
        lancador, +[](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
    verdaccio_ = g_subprocess_launcher_spawnv(lancador, argv, nullptr);
    g_object_unref(lancador);
    if (!verdaccio_) {
      motivo_ = "verdaccio did not start";
      return;
    }
    transporte::clienteHttp() = [] { return tls_->sessaoQueConfia(); };
    const bool pronto = teste::esperarAte(
        [] {
          try {
            return base::rodar(transporte::pedirTexto("GET", endereco_ + "/-/ping", {}, 2s)).status == 200;
          } catch (const std::exception&) {
            teste::girar(100ms);
            return false;
          }
        },
        40s);
    if (!pronto) motivo_ = "verdaccio did not answer";
  }

  static void TearDownTestSuite() {
    if (verdaccio_) {
      g_subprocess_force_exit(verdaccio_);
      g_subprocess_wait(verdaccio_, nullptr, nullptr);
      g_object_unref(verdaccio_);
      verdaccio_ = nullptr;
    }
    transporte::clienteHttp() = [] { return soup_session_new(); };
    delete tls_;
    tls_ = nullptr;
    std::error_code ec;
    if (!pasta_.empty()) fs::remove_all(pasta_, ec);
    for (const char* v : {"npm_config_cache", "npm_config_userconfig", "npm_config_cafile", "npm_config_update_notifier"})
      unsetenv(v);
  }

  void SetUp() override {
    if (!motivo_.empty()) GTEST_SKIP() << motivo_;
    registroAntes_ = InstaladorMcpLocal::registry();
    InstaladorMcpLocal::registry() = endereco_;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    xdgAntes_ = xdg ? std::optional<std::string>(xdg) : std::nullopt;
    gchar* p = g_dir_make_tmp("instalador-mcp-dados-XXXXXX", nullptr);
    dados_ = p;
    g_free(p);
    setenv("XDG_DATA_HOME", dados_.c_str(), 1);
  }
  void TearDown() override {
    if (!motivo_.empty()) return;
    InstaladorMcpLocal::registry() = registroAntes_;
    if (xdgAntes_) {
      setenv("XDG_DATA_HOME", xdgAntes_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::error_code ec;
    fs::remove_all(dados_, ec);
  }

  // Packs and publishes a package whose install script would leave
  // `marca`; answers the packed tarball's path.
  static std::string publicar(const std::string& nome, const std::string& marca) {
    const fs::path fonte = fs::path(pasta_) / ("fonte-" + nome);
    escreverNoRegistro(fonte / "package.json",
                       JsonDoRegistro{{"name", nome},
                                      {"version", "1.0.0"},
                                      {"bin", {{nome, "bin/cli.js"}}},
                                      {"scripts", {{"install", "node -e \"require('fs').writeFileSync('" + marca +
                                                                   "', 'x')\""}}}}
                           .dump());
    escreverNoRegistro(fonte / "bin" / "cli.js", "#!/usr/bin/env node\nconsole.log('pronto ' + process.argv.slice(2).join(' '))\n");
    fs::permissions(fonte / "bin" / "cli.js", fs::perms::owner_all, fs::perm_options::add);
    base::OpcoesDeProcesso noPacote;
    noPacote.diretorio = fonte.string();
    auto empacotar = base::executarProcesso({"npm", "pack", "--pack-destination", pasta_}, noPacote);
    const auto pack = base::rodar(std::move(empacotar));
    EXPECT_EQ(pack.status, 0) << pack.erros;
    const std::string tgz = pasta_ + "/" + nome + "-1.0.0.tgz";
    const std::string hostEPorta = endereco_.substr(std::string("https:").size());
    auto publicando = base::executarProcesso({"npm", "publish", tgz, "--registry", endereco_ + "/",
                                              "--" + hostEPorta + "/:_authToken=teste-local"});
    const auto pub = base::rodar(std::move(publicando));
    EXPECT_EQ(pub.status, 0) << pub.saida << pub.erros;
    return tgz;
  }

  static ItemDaLoja item(const std::string& nome, const std::string& sha256, const std::string& versao = "1.0.0") {
    JsonDoRegistro curadoria = teste::curadoriaAprovadaDaLoja();
    curadoria["integridade"] = "sha256:" + sha256;
    return ItemDaLoja::fromJson(ValorJson(JsonDoRegistro{
        {"slug", nome},
        {"nome", nome},
        {"visibilidade", "publica"},
        {"comando", "npx -y " + nome + "@" + versao + " --root /data"},
        {"pacote_npm", nome},
        {"versao_npm", versao},
        {"bin_npm", nome},
        {"ferramentas", {{{"nome", "ler"}, {"acesso", "leitura"}, {"evidencia", "src"}}}},
        {"curadoria", curadoria}}));
  }

  struct Execucao {
    std::string comando, falha;
    std::vector<ProgressoInstalacaoMcp> relatos;
  };
  static Execucao instalar(const ItemDaLoja& i) {
    Execucao e;
    try {
      e.comando = base::rodar(InstaladorMcpLocal::instalar(
          i, [&e](const ProgressoInstalacaoMcp& p) { e.relatos.push_back(p); }, i.comando));
    } catch (const std::exception& x) {
      e.falha = x.what();
    }
    return e;
  }
  fs::path pastaMcp() const { return fs::path(plataforma::pastaDeSuporteDoAplicativo()) / "mcp"; }
  static std::vector<std::string> etapas(const Execucao& e) {
    std::vector<std::string> r;
    for (const auto& p : e.relatos)
      if (r.empty() || r.back() != p.etapa) r.push_back(p.etapa);
    return r;
  }

  static inline fakes::ServicoDeConta* tls_ = nullptr;
  static inline GSubprocess* verdaccio_ = nullptr;
  static inline std::string pasta_, endereco_, motivo_;
  std::string registroAntes_, dados_;
  std::optional<std::string> xdgAntes_;
};

TEST_F(InstaladorNoVerdaccioTest, InstallsWithoutRunningItsScriptsAndReusesTheVersionFolder) {
  const std::string marca = pasta_ + "/marca-do-script";
  const std::string tgz = publicar("zz-mcp-marcado", marca);
  const Execucao e = instalar(item("zz-mcp-marcado", sha256DoArquivo(tgz)));
  ASSERT_EQ(e.falha, "");
  const fs::path versao = pastaMcp() / "zz-mcp-marcado" / "1.0.0";
  const std::string executavel = (versao / "node_modules" / ".bin" / "zz-mcp-marcado").string();
  EXPECT_EQ(e.comando, "\"" + executavel + "\" --root /data");
  EXPECT_FALSE(fs::exists(marca)) << "the package's install script ran";
  EXPECT_EQ(etapas(e), (std::vector<std::string>{"Conferindo o pacote revisado", "Baixando pacote",
                                                 "Verificando integridade", "Instalando dependências",
                                                 "Pacote instalado"}));
  EXPECT_EQ(e.relatos.back().fracao, std::optional<double>(1.0));
  EXPECT_TRUE(fs::is_empty(pastaMcp() / "downloads"));
  std::vector<std::string> naPastaDoSlug;
  for (const auto& d : fs::directory_iterator(pastaMcp() / "zz-mcp-marcado")) naPastaDoSlug.push_back(d.path().filename());
  EXPECT_EQ(naPastaDoSlug, std::vector<std::string>{"1.0.0"});

  // What comes back starts the server: the executable is real.
  auto rodar = base::executarProcesso({executavel, "--root", "/data"});
  EXPECT_EQ(base::rodar(std::move(rodar)).saida, "pronto --root /data\n");

  // A second install finds the version folder and downloads nothing.
  const Execucao de_novo = instalar(item("zz-mcp-marcado", sha256DoArquivo(tgz)));
  EXPECT_EQ(de_novo.comando, e.comando);
  EXPECT_EQ(etapas(de_novo), (std::vector<std::string>{"Conferindo o pacote revisado", "Pacote instalado"}));
}

TEST_F(InstaladorNoVerdaccioTest, ATarballThatIsNotTheReviewedOrThePublishedOneIsRefused) {
  const std::string marca = pasta_ + "/marca-adulterada";
  const std::string tgz = publicar("zz-mcp-adulterado", marca);
  // The registry's digest holds, the reviewers pinned another artefact.
  const Execucao outro = instalar(item("zz-mcp-adulterado", std::string(64, 'f')));
  EXPECT_EQ(outro.falha, "O pacote baixado não confere com o SHA-256 revisado.");
  // The registry serves other bytes than it published.
  const std::string reviewed = sha256DoArquivo(tgz);
  escreverNoRegistro(fs::path(pasta_) / "storage" / "zz-mcp-adulterado" / "zz-mcp-adulterado-1.0.0.tgz",
                     "bytes trocados");
  const Execucao trocado = instalar(item("zz-mcp-adulterado", reviewed));
  EXPECT_EQ(trocado.falha, "O pacote baixado não confere com o SHA-512 publicado.");
  EXPECT_TRUE(fs::is_empty(pastaMcp() / "downloads"));
  EXPECT_TRUE(fs::is_empty(pastaMcp() / "zz-mcp-adulterado")) << "a folder of the run was left";
  EXPECT_FALSE(fs::exists(marca));

  EXPECT_EQ(instalar(item("zz-mcp-adulterado", reviewed, "9.9.9")).falha, "Registry respondeu HTTP 404.");
}

TEST_F(InstaladorNoVerdaccioTest, AVersionFolderLeftWithoutItsExecutableIsReplaced) {
  const std::string tgz = publicar("zz-mcp-incompleto", pasta_ + "/marca-incompleta");
  const fs::path versao = pastaMcp() / "zz-mcp-incompleto" / "1.0.0";
  escreverNoRegistro(versao / "restos.txt", "de uma instalação que falhou");
  const Execucao e = instalar(item("zz-mcp-incompleto", sha256DoArquivo(tgz)));
  ASSERT_EQ(e.falha, "");
  EXPECT_TRUE(fs::exists(versao / "node_modules" / ".bin" / "zz-mcp-incompleto"));
  EXPECT_FALSE(fs::exists(versao / "restos.txt"));
  std::vector<std::string> naPastaDoSlug;
  for (const auto& d : fs::directory_iterator(versao.parent_path())) naPastaDoSlug.push_back(d.path().filename());
  EXPECT_EQ(naPastaDoSlug, std::vector<std::string>{"1.0.0"}) << "the set-aside copy stayed";
}

} // namespace
} // namespace zerezi
