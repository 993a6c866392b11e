// The extension's installation by hand: the files it writes (a manifest the
// browser loads, icons of their sizes), the programs it starts, and the
// reading of a typed blocked site.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/navegadores/instalacao_da_extensao.hpp"

namespace fs = std::filesystem;
using namespace zerezi::extensao_navegador;

namespace {

TEST(InstalacaoDaExtensao, WritesEveryFileTheManifestNamesOverwritingOldOnes) {
  gchar* p = g_dir_make_tmp("extensao-XXXXXX", nullptr);
  const std::string suporte = p;
  g_free(p);
  fs::create_directories(suporte + "/extensao-navegador");
  {
    std::FILE* velho = std::fopen((suporte + "/extensao-navegador/manifest.json").c_str(), "w");
    std::fputs("velho e bem mais comprido que qualquer coisa", velho);
    std::fclose(velho);
  }
  const std::string pasta = extrairExtensao(suporte);
  EXPECT_EQ(pasta, suporte + "/extensao-navegador");
  gchar* texto = nullptr;
  ASSERT_TRUE(g_file_get_contents((pasta + "/manifest.json").c_str(), &texto, nullptr, nullptr));
  const auto manifesto = nlohmann::json::parse(texto);
  g_free(texto);
  EXPECT_EQ(manifesto["manifest_version"], 3);
  EXPECT_EQ(manifesto["background"]["service_worker"], "background.js");
  EXPECT_EQ(manifesto["action"]["default_popup"], "popup.html");
  std::set<std::string> nomeados = {"background.js", "popup.html"};
  for (const auto& [lado, icone] : manifesto["icons"].items()) {
    nomeados.insert(icone.get<std::string>());
    GError* e = nullptr;
    GdkPixbuf* imagem = gdk_pixbuf_new_from_file((pasta + "/" + icone.get<std::string>()).c_str(), &e);
    ASSERT_NE(imagem, nullptr) << icone;
    EXPECT_EQ(gdk_pixbuf_get_width(imagem), std::stoi(lado));
    EXPECT_EQ(gdk_pixbuf_get_height(imagem), std::stoi(lado));
    g_object_unref(imagem);
  }
  for (const auto& n : nomeados) EXPECT_TRUE(fs::exists(pasta + "/" + n)) << n;
  EXPECT_EQ(arquivosDaExtensao().size(), 9u);
  for (const auto& a : arquivosDaExtensao()) EXPECT_GT(fs::file_size(pasta + "/" + a), 0u) << a;
  // The popup loads only files that are there.
  for (const char* usado : {"popup.css", "popup.js"})
    EXPECT_NE(conteudoDaExtensao("popup.html").find(usado), std::string::npos) << usado;
  EXPECT_NE(conteudoDaExtensao("background.js").find("ws://127.0.0.1:43871/ws"), std::string::npos);
  fs::remove_all(suporte);

  EXPECT_THROW(extrairExtensao(""), std::runtime_error);
}

TEST(InstalacaoDaExtensao, OpensTheBrowserFoundThenTheStepsOrSaysWhichIsMissing) {
  struct Caso {
    const char* navegador;
    std::set<std::string> existem;
    bool abre;
    std::vector<std::vector<std::string>> lancados;
    std::optional<std::string> erro;
  };
  const auto dialogo = argumentosDoDialogo("/dados/extensao-navegador");
  const Caso casos[] = {
      {"edge", {"/usr/bin/microsoft-edge-stable", "/usr/bin/google-chrome"}, true,
       {{"/usr/bin/microsoft-edge-stable", "edge://extensions"}, dialogo}, std::nullopt},
      {"chrome", {"/usr/bin/google-chrome", "/usr/bin/google-chrome-stable"}, true,
       {{"/usr/bin/google-chrome", "chrome://extensions"}, dialogo}, std::nullopt},
      {"chrome", {"/usr/bin/microsoft-edge"}, true, {},
       "Preparei a pasta, mas não achei o Google Chrome instalado neste computador. Abra a página de extensões do "
       "navegador e cole o caminho copiado."},
      {"edge", {"/usr/bin/microsoft-edge"}, false, {{"/usr/bin/microsoft-edge", "edge://extensions"}},
       "Não consegui abrir o Microsoft Edge."},
  };
  for (const auto& c : casos) {
    std::vector<std::vector<std::string>> lancados;
    const auto erro = abrirInstalacao(
        c.navegador, "/dados/extensao-navegador", [&c](const std::string& x) { return c.existem.contains(x); },
        [&](const std::vector<std::string>& a) {
          lancados.push_back(a);
          return c.abre;
        });
    EXPECT_EQ(erro, c.erro) << c.navegador;
    EXPECT_EQ(lancados, c.lancados) << c.navegador;
  }
  EXPECT_EQ(dialogo, (std::vector<std::string>{"zenity", "--info", "--title=Zerezi", "--no-markup", "--width=420",
                                               "--text=1. Ligue o Modo do desenvolvedor.\n\n2. Clique em Carregar sem "
                                               "compactação.\n\n3. Cole o caminho copiado e confirme a pasta.\n\n"
                                               "/dados/extensao-navegador"}));
}

TEST(InstalacaoDaExtensao, ABlockedSiteIsItsHostInLowerCase) {
  struct Caso {
    const char* digitado;
    const char* host;
  };
  const Caso casos[] = {
      {"HTTPS://Exemplo.COM/caminho?x=1", "exemplo.com"},
      {"  sub.Exemplo.com.br ", "sub.exemplo.com.br"},
      {"exemplo.com:8080/x", "exemplo.com"},
      {"file:///sem/host", ""},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(hostDoSite(c.digitado), c.host) << c.digitado;
}

TEST(InstalacaoDaExtensao, TheGuideFollowsTheInterfaceLanguage) {
  EXPECT_EQ(enderecoDoGuia("en"), "https://zerezi.ai/wiki/en/usar-zerezi-no-navegador/");
  EXPECT_EQ(enderecoDoGuia("ja"), "https://zerezi.ai/wiki/ja/usar-zerezi-no-navegador/");
  EXPECT_EQ(enderecoDoGuia("es"), "https://zerezi.ai/wiki/usar-zerezi-no-navegador/");
  EXPECT_EQ(enderecoDoGuia("pt"), "https://zerezi.ai/wiki/usar-zerezi-no-navegador/");
}

} // namespace
