#include "core/previa/servidor_previa.hpp"

#include <gtest/gtest.h>
#include <glib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

struct RespostaDaPrevia {
  int status = 0;
  std::string cabecalhos;
  std::string corpo;
};

// A plain HTTP/1.0 GET on a worker thread, so the loop that serves the
// static previews keeps running meanwhile.
RespostaDaPrevia buscarNaPrevia(const std::string& url, const std::string& cookie = {}) {
  auto pedir = [url, cookie] {
    RespostaDaPrevia r;
    GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!u) return r;
    const int porta = g_uri_get_port(u);
    std::string caminho = g_uri_get_path(u);
    g_uri_unref(u);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return r;
    }
    std::string pedido = "GET " + caminho + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty()) pedido += "Cookie: " + cookie + "\r\n";
    pedido += "\r\n";
    (void)!write(fd, pedido.data(), pedido.size());
    std::string tudo;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) tudo.append(buf, static_cast<std::size_t>(n));
    close(fd);
    const auto fim = tudo.find("\r\n\r\n");
    if (fim == std::string::npos || tudo.size() < 12) return r;
    r.status = std::stoi(tudo.substr(9, 3));
    r.cabecalhos = tudo.substr(0, fim);
    r.corpo = tudo.substr(fim + 4);
    return r;
  };
  return base::rodar([](decltype(pedir) p) -> base::Tarefa<RespostaDaPrevia> {
    RespostaDaPrevia r = co_await base::emTrabalhador(std::move(p));
    co_return r;
  }(std::move(pedir)));
}

std::string abrirNaPrevia(const fs::path& arquivo, const fs::path& raiz, std::optional<std::string> conteudo = std::nullopt) {
  return base::rodar(ServidorPrevia::abrir(arquivo.string(), raiz.string(), std::move(conteudo))).url;
}

std::string codigoDaFalhaDaPrevia(const fs::path& arquivo, const fs::path& raiz,
                          std::optional<std::string> conteudo = std::nullopt) {
  try {
    abrirNaPrevia(arquivo, raiz, std::move(conteudo));
  } catch (const FalhaServidorPrevia& f) {
    return f.codigo;
  }
  return "sem falha";
}

// "http://127.0.0.1:<porta>/<token>/..." → "http://127.0.0.1:<porta>/<token>"
std::string baseDaPrevia(const std::string& url) {
  const auto barra = url.find('/', url.find(':', 7));
  return url.substr(0, url.find('/', barra + 1));
}

std::string tokenDaPrevia(const std::string& url) { return baseDaPrevia(url).substr(baseDaPrevia(url).rfind('/') + 1); }

class ServidorPreviaTest : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("previa-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    fs::create_directories(pasta_ / "tmp");
    tmpAntigo_ = g_getenv("TMPDIR") ? std::optional<std::string>(g_getenv("TMPDIR")) : std::nullopt;
    pathAntigo_ = g_getenv("PATH");
    // Router scripts land here, where the tests can count them.
    g_setenv("TMPDIR", (pasta_ / "tmp").c_str(), TRUE);
  }
  void TearDown() override {
    base::rodar(ServidorPrevia::encerrar());
    if (tmpAntigo_) g_setenv("TMPDIR", tmpAntigo_->c_str(), TRUE);
    else g_unsetenv("TMPDIR");
    g_setenv("PATH", pathAntigo_.c_str(), TRUE);
    std::error_code e;
    fs::remove_all(pasta_, e);
  }
  std::size_t roteadores() const {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(pasta_ / "tmp"))
      if (e.path().filename().string().starts_with("zerezi-preview-")) ++n;
    return n;
  }
  // A PATH holding `which` and, when given, a `php` script of the test.
  void caminhoComPhp(const std::optional<std::string>& script) {
    const fs::path bin = pasta_ / "bin";
    fs::create_directories(bin);
    fs::create_symlink("/usr/bin/which", bin / "which");
    if (script) {
      teste::escreverArquivo((bin / "php").string(), *script);
      fs::permissions(bin / "php", fs::perms::owner_all);
    }
    g_setenv("PATH", bin.c_str(), TRUE);
  }
  fs::path pasta_;
  std::optional<std::string> tmpAntigo_;
  std::string pathAntigo_;
};

TEST_F(ServidorPreviaTest, ServesAStaticProjectBehindItsToken) {
  const fs::path raiz = pasta_ / "site";
  fs::create_directories(raiz / "sub");
  fs::create_directories(raiz / "vazia");
  teste::escreverArquivo((raiz / "index.html").string(), "<h1>raiz</h1>");
  teste::escreverArquivo((raiz / "sub" / "index.html").string(), "<p>sub</p>");
  teste::escreverArquivo((raiz / "sub" / "estilo.css").string(), "p{}");
  teste::escreverArquivo((raiz / "dados.json").string(), "{}");
  teste::escreverArquivo((raiz / "p.xhtml").string(), "<x/>");
  teste::escreverArquivo((pasta_ / "segredo.txt").string(), "fora");
  fs::create_symlink(pasta_ / "segredo.txt", raiz / "atalho.html");

  const std::string url = abrirNaPrevia(raiz / "sub" / "estilo.css", raiz);
  const std::string base = baseDaPrevia(url);
  ASSERT_EQ(tokenDaPrevia(url).size(), 48u);
  EXPECT_EQ(url, base + "/sub/estilo.css");
  EXPECT_EQ(baseDaPrevia(abrirNaPrevia(raiz / "index.html", raiz)), base) << "one root keeps its port and token";

  struct Caso {
    std::string caminho;
    int status;
    std::string corpo, tipo;
  } casos[] = {
      {"", 200, "<h1>raiz</h1>", "text/html; charset=utf-8"},
      {"/", 200, "<h1>raiz</h1>", "text/html"},
      {"/sub", 200, "<p>sub</p>", "text/html"},
      {"/sub/estilo.css", 200, "p{}", "text/css; charset=utf-8"},
      {"/dados.json", 200, "{}", "application/json; charset=utf-8"},
      {"/p.xhtml", 200, "<x/>", "text/html; charset=utf-8"},
      {"/vazia", 404, "", ""},
      {"/falta.html", 404, "", ""},
      {"/sub/../../segredo.txt", 0, "", ""},
      {"/%2E%2E/segredo.txt", 0, "", ""},
      {"/sub/%2E%2E%2F%2E%2E%2Fsegredo.txt", 0, "", ""},
      {"/atalho.html", 403, "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    const RespostaDaPrevia r = buscarNaPrevia(base + c.caminho);
    EXPECT_EQ(r.corpo.find("fora"), std::string::npos);
    if (c.status == 0) { // refused here or already by the HTTP layer (dot segments, encoded slashes)
      EXPECT_TRUE(r.status >= 400 && r.status < 500) << r.status;
      continue;
    }
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r.corpo, c.corpo);
      EXPECT_NE(r.cabecalhos.find("Content-Type: " + c.tipo), std::string::npos) << r.cabecalhos;
    }
    EXPECT_NE(r.cabecalhos.find("zerezi_preview_"), std::string::npos) << "every authorised answer sets the cookie";
  }

  // Without the token: only the cookie of this very server lets a request in.
  const std::string porta = base.substr(17, base.rfind('/') - 17);
  const std::string semToken = "http://127.0.0.1:" + porta;
  const std::string token = tokenDaPrevia(url);
  std::string errado = token;
  errado.back() = errado.back() == '0' ? '1' : '0';
  EXPECT_EQ(buscarNaPrevia(semToken + "/", "zerezi_preview_" + porta + "=" + token).corpo, "<h1>raiz</h1>");
  for (const std::string& falso : {semToken + "/" + errado + "/", semToken + "/" + token.substr(1) + "/",
                                   semToken + "/"}) {
    const RespostaDaPrevia r = buscarNaPrevia(falso, "zerezi_preview_" + porta + "=" + errado);
    EXPECT_EQ(r.status, 404) << falso;
    EXPECT_EQ(r.cabecalhos.find("Set-Cookie"), std::string::npos) << falso;
  }

  // Another root: another server, port, token and cookie.
  const fs::path outra = pasta_ / "outro";
  fs::create_directories(outra);
  teste::escreverArquivo((outra / "a.html").string(), "a");
  const std::string url2 = abrirNaPrevia(outra / "a.html", outra);
  EXPECT_NE(baseDaPrevia(url2), base);
  EXPECT_NE(tokenDaPrevia(url2), token);
  EXPECT_EQ(buscarNaPrevia(base + "/a.html").status, 404);
  EXPECT_EQ(buscarNaPrevia(url2).corpo, "a");
}

TEST_F(ServidorPreviaTest, ServesUnsavedTextUntilOpenedAgainWithout) {
  const fs::path raiz = pasta_ / "site";
  fs::create_directories(raiz);
  teste::escreverArquivo((raiz / "index.html").string(), "no disco");
  EXPECT_EQ(buscarNaPrevia(abrirNaPrevia(raiz / "index.html", raiz, "não salvo")).corpo, "não salvo");
  EXPECT_EQ(buscarNaPrevia(abrirNaPrevia(raiz / "index.html", raiz)).corpo, "no disco");
}

TEST_F(ServidorPreviaTest, RefusesWhatItMustNotServe) {
  const fs::path raiz = pasta_ / "site";
  fs::create_directories(raiz);
  teste::escreverArquivo((raiz / "a.php").string(), "<?php echo 1;");
  teste::escreverArquivo((pasta_ / "fora.html").string(), "x");
  EXPECT_EQ(codigoDaFalhaDaPrevia(raiz / "a.html", pasta_ / "nada"), "raiz_inexistente");
  EXPECT_EQ(codigoDaFalhaDaPrevia(raiz / "falta.html", raiz), "arquivo_inexistente");
  EXPECT_EQ(codigoDaFalhaDaPrevia(pasta_ / "fora.html", raiz), "arquivo_fora_do_projeto");
  caminhoComPhp("#!/bin/sh\n/usr/bin/touch \"$TMPDIR/iniciou\"\nexit 1\n");
  EXPECT_EQ(codigoDaFalhaDaPrevia(raiz / "a.php", raiz, "<?php echo 2;"), "php_nao_salvo");
  EXPECT_FALSE(fs::exists(pasta_ / "tmp" / "iniciou")) << "an unsaved PHP page starts no process";
}

// The project's PHP code runs in a child that must not see this process's
// secrets: a fake key set here may not reach it.
TEST_F(ServidorPreviaTest, RunsAPhpProjectWithoutTheApplicationsSecrets) {
  const fs::path raiz = pasta_ / "php";
  fs::create_directories(raiz / "inc");
  teste::escreverArquivo((raiz / "index.php").string(),
                         "<?php echo 'soma=' . (2 + 3) . ';chave=' . var_export(getenv('ZEREZI_TESTE_API_KEY'), true)"
                         " . ';ambiente=' . implode(',', array_keys(getenv())) . ';self=' . $_SERVER['PHP_SELF']"
                         " . ';dir=' . getcwd();");
  teste::escreverArquivo((raiz / "inc" / "p.xhtml").string(), "<x/>");
  teste::escreverArquivo((raiz / "inc" / "e.css").string(), "a{}");
  teste::escreverArquivo((pasta_ / "fora.txt").string(), "fora");
  g_setenv("ZEREZI_TESTE_API_KEY", "sk-teste-nao-pode-vazar", TRUE);
  g_setenv("HOME_TOKEN_DO_APP", "outro-segredo", TRUE);

  const std::string url = abrirNaPrevia(raiz / "index.php", raiz);
  g_unsetenv("ZEREZI_TESTE_API_KEY");
  g_unsetenv("HOME_TOKEN_DO_APP");
  const RespostaDaPrevia r = buscarNaPrevia(url);
  ASSERT_EQ(r.status, 200) << r.cabecalhos;
  EXPECT_NE(r.corpo.find("soma=5;chave=false;"), std::string::npos) << r.corpo;
  EXPECT_EQ(r.corpo.find("nao-pode-vazar"), std::string::npos);
  EXPECT_EQ(r.corpo.find("HOME_TOKEN_DO_APP"), std::string::npos) << r.corpo;
  EXPECT_NE(r.corpo.find("ZEREZI_PREVIEW_ROOT"), std::string::npos) << r.corpo;
  EXPECT_NE(r.corpo.find(";self=/index.php;"), std::string::npos) << r.corpo;
  EXPECT_NE(r.corpo.find(";dir=" + fs::canonical(raiz).string()), std::string::npos) << r.corpo;
  EXPECT_NE(r.cabecalhos.find("zerezi_preview_"), std::string::npos);

  const std::string base = baseDaPrevia(url);
  struct Caso {
    std::string caminho;
    int status;
    std::string tipo;
  } casos[] = {
      {"/inc/e.css", 200, "text/css; charset=utf-8"},
      {"/inc/p.xhtml", 200, "application/octet-stream"},
      {"/", 404, ""},
      {"/inc", 404, ""},
      {"/../fora.txt", 404, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    const RespostaDaPrevia resp = buscarNaPrevia(base + c.caminho);
    EXPECT_EQ(resp.status, c.status);
    if (!c.tipo.empty()) {
      EXPECT_NE(resp.cabecalhos.find("Content-Type: " + c.tipo), std::string::npos);
    }
  }
  std::string errado = tokenDaPrevia(url);
  errado.front() = errado.front() == 'a' ? 'b' : 'a';
  const std::string porta = base.substr(17, base.rfind('/') - 17);
  EXPECT_EQ(buscarNaPrevia("http://127.0.0.1:" + porta + "/" + errado + "/index.php").status, 404);
  EXPECT_EQ(buscarNaPrevia("http://127.0.0.1:" + porta + "/index.php").status, 404);
  EXPECT_EQ(buscarNaPrevia("http://127.0.0.1:" + porta + "/index.php", "zerezi_preview_" + porta + "=" + tokenDaPrevia(url)).status,
            200);

  EXPECT_EQ(baseDaPrevia(abrirNaPrevia(raiz / "index.php", raiz)), base) << "a live PHP server is reused";
  EXPECT_EQ(roteadores(), 1u);
  base::rodar(ServidorPrevia::encerrar());
  EXPECT_EQ(roteadores(), 0u);
  EXPECT_EQ(buscarNaPrevia(url).status, 0) << "the child is gone";
}

// php exits when another program took its port first; the next port is tried.
TEST_F(ServidorPreviaTest, RetriesAPortLostToAnotherProgram) {
  const fs::path raiz = pasta_ / "php";
  fs::create_directories(raiz);
  teste::escreverArquivo((raiz / "index.php").string(), "<?php echo 'ok';");
  caminhoComPhp("#!/bin/sh\nif [ ! -e \"$TMPDIR/perdeu\" ]; then /usr/bin/touch \"$TMPDIR/perdeu\"; exit 1; fi\n"
                "exec /usr/bin/php \"$@\"\n");
  const std::string url = abrirNaPrevia(raiz / "index.php", raiz);
  EXPECT_TRUE(fs::exists(pasta_ / "tmp" / "perdeu"));
  EXPECT_EQ(buscarNaPrevia(url).corpo, "ok");
}

TEST_F(ServidorPreviaTest, PhpThatIsMissingOrNeverStartsLeavesNothing) {
  const fs::path raiz = pasta_ / "php";
  fs::create_directories(raiz);
  teste::escreverArquivo((raiz / "index.php").string(), "<?php echo 'ok';");
  caminhoComPhp(std::nullopt);
  EXPECT_EQ(codigoDaFalhaDaPrevia(raiz / "index.php", raiz), "php_nao_instalado");
  fs::remove_all(pasta_ / "bin");
  caminhoComPhp("#!/bin/sh\nexit 3\n");
  EXPECT_EQ(codigoDaFalhaDaPrevia(raiz / "index.php", raiz), "php_nao_iniciou");
  EXPECT_EQ(roteadores(), 0u);
}

TEST(ServidorPreviaMensagens, EveryCodeHasItsText) {
  EXPECT_EQ(mensagemFalhaServidorPrevia(FalhaServidorPrevia("php_nao_instalado")),
            "PHP não está instalado neste aparelho. Instale o PHP para executar a prévia.");
  EXPECT_EQ(mensagemFalhaServidorPrevia(FalhaServidorPrevia("porta")),
            "Não consegui iniciar a prévia local (porta).");
}

} // namespace
} // namespace zerezi
