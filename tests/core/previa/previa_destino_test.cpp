#include "core/previa/previa.hpp"

#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/previa/servidor_previa.hpp"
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
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-destino-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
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
  // Fenced to the companion's folders, the current project is none of its business.
  const std::string cercado = base::rodar(Permissoes::rodarNaCercaDaDazudir(
      std::vector<std::string>{"/tmp"},
      []() -> base::Tarefa<std::string> { co_return Previa::raizDoArquivo("/srv/app/docs/a.html"); }));
  EXPECT_EQ(cercado, "/srv/app/docs");
  std::tie(p.recentes, p.atual, p.conhecidos) = antes;
}

TEST(PreviaDestinos, OpensOnlyWebAddressesInABrowserAsItsOneArgument) {
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-navegador-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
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

// Opening outside: local pages always through the preview server, the
// default browser through the desktop's facility, a preferred browser only
// when it is installed (Edge wins when both are asked).
TEST(PreviaDestinos, OpensOutsideThroughTheServerAndOnlyInTheBrowserAsked) {
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-fora-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
  fs::create_directories(pasta + "/bin");
  fs::create_directories(pasta + "/site");
  teste::escreverArquivo(pasta + "/site/index.html", "<p>oi</p>");
  const std::string chrome = pasta + "/bin/google-chrome";
  teste::escreverArquivo(chrome, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\"\n/bin/mv \"$0.tmp\" \"$0.args\"\n");
  fs::permissions(chrome, fs::perms::owner_all);
  const std::string pathAntes = g_getenv("PATH") ? g_getenv("PATH") : "";
  g_setenv("PATH", (pasta + "/bin:" + pathAntes).c_str(), TRUE);

  std::vector<std::string> noPadrao;
  bool padraoAbre = true;
  Previa::abrirNoNavegadorPadrao() = [&](std::string u) -> base::Tarefa<bool> {
    noPadrao.push_back(u);
    co_return padraoAbre;
  };
  const std::string local = "file://" + pasta + "/site/index.html";
  enum class Onde { nada, padrao, chrome };
  struct Caso {
    std::string uri;
    bool preferirChrome, preferirEdge, padraoAbre;
    bool abriu;
    Onde onde;
  } casos[] = {
      {local, false, false, true, true, Onde::padrao},
      {local, false, false, false, false, Onde::padrao},
      {"https://example.com/a", false, false, true, true, Onde::padrao},
      {local, true, false, true, true, Onde::chrome},
      {local, false, true, true, false, Onde::nada},
      {local, true, true, true, false, Onde::nada},
      {"file://" + pasta + "/site/sumida.html", false, false, true, false, Onde::nada},
      {"file://outro/site/index.html", false, false, true, false, Onde::nada},
      {"ftp://example.com/", false, false, true, false, Onde::nada},
  };
  for (const auto& c : casos) {
    noPadrao.clear();
    fs::remove(chrome + ".args");
    padraoAbre = c.padraoAbre;
    EXPECT_EQ(base::rodar(Previa::abrirUriFora(c.uri, std::nullopt, c.preferirChrome, c.preferirEdge)), c.abriu)
        << c.uri << " chrome=" << c.preferirChrome << " edge=" << c.preferirEdge;
    std::string aberto;
    if (c.onde == Onde::padrao) {
      ASSERT_EQ(noPadrao.size(), 1u) << c.uri;
      aberto = noPadrao.front();
    } else {
      EXPECT_TRUE(noPadrao.empty()) << c.uri;
    }
    if (c.onde == Onde::chrome) {
      ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(chrome + ".args"); }));
      aberto = teste::lerArquivo(chrome + ".args");
    }
    if (c.uri == local && !aberto.empty()) {
      EXPECT_TRUE(aberto.starts_with("http://127.0.0.1:")) << aberto;
      EXPECT_TRUE(aberto.ends_with("/index.html")) << aberto;
    } else if (!aberto.empty()) {
      EXPECT_EQ(aberto, c.uri);
    }
  }
  // Without the desktop's facility nothing opens, and nothing fails.
  Previa::abrirNoNavegadorPadrao() = nullptr;
  EXPECT_FALSE(base::rodar(Previa::abrirUriFora("https://example.com/", std::nullopt)));
  g_setenv("PATH", pathAntes.c_str(), TRUE);
  base::rodar(ServidorPrevia::encerrar());
  fs::remove_all(pasta);
}

TEST(PreviaDestinos, ListsTheInstalledBrowsersInDetectionOrder) {
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-navegadores-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
  for (const char* nome : {"firefox", "microsoft-edge", "google-chrome-stable"}) {
    teste::escreverArquivo(pasta + "/" + nome, "#!/bin/sh\n");
    fs::permissions(pasta + "/" + nome, fs::perms::owner_all);
  }
  const std::string pathAntes = g_getenv("PATH") ? g_getenv("PATH") : "";
  g_setenv("PATH", pasta.c_str(), TRUE);
  const auto achados = base::rodar(Previa::navegadoresInstalados());
  g_setenv("PATH", pathAntes.c_str(), TRUE);
  std::vector<std::string> ids;
  for (const auto& n : achados) ids.push_back(n.id);
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3),
            (std::vector<std::string>{"chrome", "edge", "firefox"}));
  EXPECT_EQ(achados[0].caminho, pasta + "/google-chrome-stable");
  EXPECT_EQ(achados[1].nome, "Microsoft Edge");
  fs::remove_all(pasta);
}

} // namespace
} // namespace zerezi
