#include "core/previa/previa.hpp"

#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/projetos/projetos.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

TEST(PreviaDestinos, TellsPreviewableFileNames) {
  struct Caso {
    const char* nome;
    bool visivel;
  } casos[] = {
      {"INDEX.HTML", true},        {"site/pasta/pagina.phtml", true}, {"C:\\site\\logo.svg", true},
      {".html", true},             {"  a.xhtml ", true},              {"LEIAME", false},
      {"notas.md", false},         {"index.html.bak", false},         {"pasta.html/arquivo", false},
  };
  for (const auto& c : casos) EXPECT_EQ(Previa::ehArquivoVisivel(c.nome), c.visivel) << c.nome;
}

TEST(PreviaDestinos, NamesTheMissingLocalFile) {
  char modelo[] = "/tmp/zerezi-destino-XXXXXX";
  const std::string pasta = g_mkdtemp(modelo);
  teste::escreverArquivo(pasta + "/a.html", "a");
  struct Caso {
    std::string uri;
    std::optional<std::string> local, ausente;
  } casos[] = {
      {"file://" + pasta + "/a.html", std::nullopt, std::nullopt},
      {"file://" + pasta + "/b.html", std::nullopt, pasta + "/b.html"},
      {"https://example.com/", pasta + "/b.html", pasta + "/b.html"},
      {"https://example.com/", std::nullopt, std::nullopt},
      {"https://example.com/", std::string("  "), std::nullopt},
      {"  ", std::nullopt, std::string("(vazio)")},
      {"file://servidor/a.html", std::nullopt, std::string("file://servidor/a.html")},
  };
  for (const auto& c : casos) EXPECT_EQ(Previa::arquivoAusente(c.uri, c.local), c.ausente) << c.uri;
  fs::remove_all(pasta);
}

// The innermost local project holding the file is served; a remote project
// never is, even when its path text matches.
TEST(PreviaDestinos, ServesTheInnermostLocalProject) {
  auto& p = Projetos::instance();
  const auto antes = std::make_tuple(p.recentes, p.atual, p.conhecidos);
  p.atual = Projeto{.nome = "fora", .caminho = "/srv/app"};
  p.recentes = {Projeto{.nome = "dentro", .caminho = "/srv/app/web/"}};
  p.conhecidos = {{"remoto", Projeto{.nome = "remoto", .caminho = "/srv/app/web/x", .onde = OndeMora::ssh}}};
  struct Caso {
    const char* arquivo;
    const char* raiz;
  } casos[] = {
      {"/srv/app/web/x/index.html", "/srv/app/web"},
      {"/srv/app/web/index.html", "/srv/app/web"},
      {"/srv/app/docs/a.html", "/srv/app"},
      {"/srv/application/a.html", "/srv/application"},
      {"/tmp/solto/b.svg", "/tmp/solto"},
  };
  for (const auto& c : casos) EXPECT_EQ(Previa::raizDoArquivo(c.arquivo), c.raiz) << c.arquivo;
  std::tie(p.recentes, p.atual, p.conhecidos) = antes;
}

TEST(PreviaDestinos, OpensOnlyWebAddressesInABrowserAsItsOneArgument) {
  char modelo[] = "/tmp/zerezi-navegador-XXXXXX";
  const std::string pasta = g_mkdtemp(modelo);
  const std::string navegador = pasta + "/navegador";
  teste::escreverArquivo(navegador, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\"\n/bin/mv \"$0.tmp\" \"$0.args\"\n");
  fs::permissions(navegador, fs::perms::owner_all);
  for (const char* recusada : {"file:///etc/passwd", "javascript:alert(1)", "http://", "ftp://example.com/"})
    EXPECT_FALSE(Previa::abrirCom(recusada, navegador)) << recusada;
  EXPECT_FALSE(Previa::abrirCom("https://example.com/", pasta + "/nao-existe"));
  const std::string url = "http://127.0.0.1:8080/t/a b;$(x).html";
  ASSERT_TRUE(Previa::abrirCom(url, navegador));
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(navegador + ".args"); }));
  EXPECT_EQ(teste::lerArquivo(navegador + ".args"), url + "|");
  fs::remove_all(pasta);
}

} // namespace
} // namespace zerezi
