// The plug-in catalogue over a booted state's real MCP client: installed
// switched off with its servers off and without token, validated again on
// the way on, a refused install leaving nothing behind, and its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/lista_de_ferramentas/apoio_lista.hpp"
#include "tests/comum/estado_teste.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::CatalogoPluginsZerezi;
using zerezi::ComponentesDisponiveis;
using zerezi::ManifestoPluginZerezi;
using zerezi::Mcp;
using zerezi::TipoComponentePlugin;

class CatalogoDePlugins : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    teste::limparVizinhos();
    teste::guardarServidores(*store, json::array({{{"nome", "Meu Docs"}, {"slug", "docs"}, {"url", "https://meu.example/mcp"},
                                                   {"ligado", true}}}));
    CatalogoPluginsZerezi::definirPastaParaTestes(pastaDoApp());
    base::rodar(CatalogoPluginsZerezi::instance().carregar());
    ouvinte = CatalogoPluginsZerezi::instance().adicionarOuvinte([this] { ++avisos; });
    avisos = 0;
  }
  void TearDown() override {
    CatalogoPluginsZerezi::instance().removerOuvinte(ouvinte);
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    CatalogoPluginsZerezi::definirPastaParaTestes(std::nullopt);
    EstadoTeste::TearDown();
  }
  static ManifestoPluginZerezi manifesto(const std::string& id, json servidores = json::array()) {
    return ManifestoPluginZerezi::fromJson(json{{"schema", "zerezi.plugin.v1"},
                                                {"id", id},
                                                {"nome", "Kit " + id},
                                                {"versao", "1.0.0"},
                                                {"origem", "externo"},
                                                {"habilitado", true},
                                                {"componentes", json::array({{{"tipo", "hook"}, {"id", "avisar"}}})},
                                                {"mcp_servidores", std::move(servidores)}});
  }
  std::string instalar(const ManifestoPluginZerezi& m, const ComponentesDisponiveis& d) {
    try {
      base::rodar(CatalogoPluginsZerezi::instance().instalar(m, d, {"terminal_local"}));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "instalado";
  }
  std::vector<std::string> slugs() const {
    std::vector<std::string> r;
    for (const auto& s : Mcp::instance().servidores) r.push_back(s.slug());
    return r;
  }
  const ComponentesDisponiveis comHook{{TipoComponentePlugin::hook, {"avisar"}}};
  base::Ouvivel::Id ouvinte = 0;
  int avisos = 0;
};

TEST_F(CatalogoDePlugins, InstalledOffWithItsServersOffAndSwitchedOnOnlyWhileValid) {
  EXPECT_EQ(instalar(manifesto("kit"), {}), "Componente não encontrado: hook:avisar.");
  EXPECT_TRUE(CatalogoPluginsZerezi::instance().itens().empty());

  const json servidores = json::array({{{"slug", "wiki"}, {"nome", "Wiki"}, {"url", "https://wiki.example/mcp"}}});
  ASSERT_EQ(instalar(manifesto("kit", servidores), comHook), "instalado");
  ASSERT_EQ(CatalogoPluginsZerezi::instance().itens().size(), 1u);
  EXPECT_FALSE(CatalogoPluginsZerezi::instance().itens()[0].habilitado) << "it said on; it arrives off";
  EXPECT_EQ(avisos, 1);
  const auto wiki = Mcp::instance().porSlug("wiki");
  ASSERT_TRUE(wiki);
  EXPECT_FALSE(wiki->ligado);
  EXPECT_TRUE(wiki->token.empty());
  EXPECT_FALSE(wiki->tokenNoCofre);
  EXPECT_EQ(wiki->url, "https://wiki.example/mcp");
  EXPECT_EQ(instalar(manifesto("kit"), comHook), "Plugin já instalado: kit.");

  // The file is plain JSON, with the catalogue's switch, read back the same.
  const std::string arquivo = CatalogoPluginsZerezi::arquivo();
  EXPECT_EQ(std::system(("python3 -m json.tool '" + arquivo + "' > /dev/null").c_str()), 0);
  base::rodar(CatalogoPluginsZerezi::instance().definirHabilitado("kit", true, comHook, {}));
  const auto antes = CatalogoPluginsZerezi::instance().itens();
  base::rodar(CatalogoPluginsZerezi::instance().carregar());
  EXPECT_EQ(CatalogoPluginsZerezi::instance().itens(), antes);
  EXPECT_TRUE(antes[0].habilitado);

  // Its hook deleted since: on is refused with why, off still goes.
  try {
    base::rodar(CatalogoPluginsZerezi::instance().definirHabilitado("kit", true, {}, {}));
    ADD_FAILURE() << "switched on without its hook";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Componente não encontrado: hook:avisar.");
  }
  base::rodar(CatalogoPluginsZerezi::instance().definirHabilitado("kit", false, {}, {}));
  EXPECT_FALSE(CatalogoPluginsZerezi::instance().itens()[0].habilitado);

  base::rodar(CatalogoPluginsZerezi::instance().remover("kit"));
  EXPECT_TRUE(CatalogoPluginsZerezi::instance().itens().empty());
  EXPECT_TRUE(Mcp::instance().porSlug("wiki")) << "its servers stay configured";
  EXPECT_THROW(base::rodar(CatalogoPluginsZerezi::instance().definirHabilitado("kit", true, comHook, {})),
               std::logic_error);
}

// A plug-in never takes the place of a server the person set up, and a
// refused server takes back the ones this install already added.
TEST_F(CatalogoDePlugins, AClashingSlugIsRefusedAndLeavesNoServerOfTheInstallBehind) {
  const json servidores = json::array({{{"slug", "wiki"}, {"url", "https://wiki.example/mcp"}},
                                       {{"slug", "docs"}, {"url", "https://outro.example/mcp"}}});
  EXPECT_EQ(instalar(manifesto("kit", servidores), comHook),
            "Não instalei Kit kit: o servidor docs foi recusado (já existe um servidor com este identificador).");
  EXPECT_TRUE(CatalogoPluginsZerezi::instance().itens().empty());
  EXPECT_EQ(slugs(), (std::vector<std::string>{"docs"}));
  const auto meu = Mcp::instance().porSlug("docs");
  ASSERT_TRUE(meu);
  EXPECT_EQ(meu->url, "https://meu.example/mcp");
  EXPECT_TRUE(meu->ligado);
}

TEST_F(CatalogoDePlugins, AnUnusableFileIsCopiedAsideAndTheCatalogueStartsEmpty) {
  const std::string arquivo = CatalogoPluginsZerezi::arquivo();
  base::rodar(CatalogoPluginsZerezi::instance().carregar());
  EXPECT_EQ(avisos, 0) << "no file: nothing to tell";
  const json um = manifesto("kit").toJson();
  const std::string casos[] = {
      "não é json",
      json{{"schema", "zerezi.plugin.v1"}, {"plugins", json::array()}}.dump(),
      json{{"schema", "zerezi.plugin-catalog.v1"}, {"plugins", json::array({um, um})}}.dump(),
  };
  for (const auto& texto : casos) {
    fs::remove_all(fs::path(arquivo).parent_path());
    fs::create_directories(fs::path(arquivo).parent_path());
    std::ofstream(arquivo) << texto;
    avisos = 0;
    base::rodar(CatalogoPluginsZerezi::instance().carregar());
    EXPECT_TRUE(CatalogoPluginsZerezi::instance().itens().empty()) << texto;
    EXPECT_EQ(avisos, 1);
    int copias = 0;
    for (const auto& e : fs::directory_iterator(fs::path(arquivo).parent_path()))
      copias += e.path().filename().string().rfind("catalogo.json.corrupt-", 0) == 0;
    EXPECT_EQ(copias, 1) << texto;
    std::stringstream ainda;
    ainda << std::ifstream(arquivo).rdbuf();
    EXPECT_EQ(ainda.str(), texto) << "the bad file stays until the next change";
  }
}

} // namespace
