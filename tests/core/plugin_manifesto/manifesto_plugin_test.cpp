// Plug-in manifests read and written back, and the validator's verdicts on
// what a manifest asks of this computer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/plugin_manifesto/manifesto_plugin.hpp"
#include "core/plugin_manifesto/validador_plugin.hpp"

namespace {

using nlohmann::json;
using zerezi::ComponentesDisponiveis;
using zerezi::ManifestoPluginZerezi;
using zerezi::TipoComponentePlugin;
using zerezi::ValidadorPluginZerezi;

json base() {
  return json{{"schema", "zerezi.plugin.v1"}, {"id", "pacote-docs"}, {"nome", "Docs"}, {"versao", "1.2.3"},
              {"origem", "local"}, {"componentes", json::array({{{"tipo", "hook"}, {"id", "aviso"}}})}};
}

json com(json m, const std::string& chave, json valor) {
  m[chave] = std::move(valor);
  return m;
}

std::string recusa(const json& m) {
  try {
    ManifestoPluginZerezi::fromJson(m);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "aceito";
}

TEST(ManifestoDePlugin, ReadingRefusesOnlyWhatCannotBeRepresented) {
  json semEsquema = base();
  semEsquema.erase("schema");
  const std::pair<json, std::string> casos[] = {
      {semEsquema, "Esquema de plugin incompatível."},
      {com(base(), "schema", "zerezi.plugin.v2"), "Esquema de plugin incompatível."},
      {com(base(), "origem", "Conta"), "Origem inválida."},
      {com(base(), "componentes", json::array({{{"tipo", "skill"}, {"id", "x"}}})), "Referência de componente inválida."},
      {com(base(), "componentes", json::array({{{"tipo", "hook"}, {"id", "  "}}})), "Referência de componente inválida."},
      {com(base(), "id", ""), "aceito"},
      {com(base(), "mcp_servidores", json::array({{{"slug", "x"}, {"url", "http://inseguro"}}})), "aceito"},
      {json::array(), "Esquema de plugin incompatível."},
  };
  for (const auto& [m, esperado] : casos) EXPECT_EQ(recusa(m), esperado) << m.dump();
  // A list field of the wrong kind is a type error, not a format error.
  EXPECT_THROW(ManifestoPluginZerezi::fromJson(com(base(), "plataformas", "linux")), zerezi::ErroDeTipoNoManifesto);
  EXPECT_THROW(ManifestoPluginZerezi::fromJson(com(base(), "componentes", "x")), zerezi::ErroDeTipoNoManifesto);
}

TEST(ManifestoDePlugin, FieldsAreTrimmedServersKeptOrDroppedAndTheSwitchComesFromTheCatalogueOnly) {
  json m = base();
  m["nome"] = "  Docs  ";
  m["plataformas"] = json::array({" Linux", "linux", "", 7, "linux"});
  m["mcp_servidores"] = json::array({{{"slug", "  Docs "}, {"url", ""}},
                                     {{"slug", "Docs"}, {"url", " https://d.example/mcp "}},
                                     {{"slug", "wiki"}, {"url", "https://w.example"}, {"nome", nullptr}},
                                     "não é objeto"});
  m["habilitado"] = true;
  const auto lido = ManifestoPluginZerezi::fromJson(m);
  EXPECT_EQ(lido.nome, "Docs");
  EXPECT_EQ(lido.plataformas, (std::vector<std::string>{"Linux", "linux", "7"}));
  ASSERT_EQ(lido.mcpServidores.size(), 2u);
  EXPECT_EQ(lido.mcpServidores[0].slug, "docs");
  EXPECT_EQ(lido.mcpServidores[0].nome, "docs");
  EXPECT_EQ(lido.mcpServidores[0].url, "https://d.example/mcp");
  EXPECT_EQ(lido.mcpServidores[1].nome, "wiki");
  EXPECT_FALSE(lido.habilitado) << "an imported manifest arrives switched off";
  EXPECT_TRUE(ManifestoPluginZerezi::fromJson(m, false).habilitado) << "the catalogue's own switch";
  EXPECT_FALSE(ManifestoPluginZerezi::fromJson(com(m, "habilitado", "true"), false).habilitado);

  // Written back: the optional keys only when set, and read again the same.
  const auto catalogado = ManifestoPluginZerezi::fromJson(m, false);
  EXPECT_EQ(ManifestoPluginZerezi::fromJson(json::parse(catalogado.toJson().dump()), false), catalogado);
  std::vector<std::string> chaves;
  const auto escrito = ManifestoPluginZerezi::fromJson(base()).toJson();
  for (const auto& [k, v] : escrito.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"schema", "id", "nome", "versao", "origem", "componentes", "habilitado"}));
}

std::vector<std::string> errosDe(const json& m, const ComponentesDisponiveis& d = {{TipoComponentePlugin::hook, {"aviso"}}},
                                 const std::set<std::string>& permissoes = {"terminal_local", "rede_externa"}) {
  return ValidadorPluginZerezi::instance().validar(ManifestoPluginZerezi::fromJson(m), d, permissoes).erros;
}

using Erros = std::vector<std::string>;

TEST(ValidadorDePlugin, EachRuleInItsOrder) {
  auto servidor = [](const std::string& slug, const std::string& url, const std::string& descricao = "") {
    return json{{"slug", slug}, {"url", url}, {"descricao", descricao}};
  };
  const std::pair<json, Erros> casos[] = {
      {base(), {}},
      {com(base(), "id", "ab"), {"ID de plugin inválido."}},
      {com(base(), "id", "Abc"), {"ID de plugin inválido."}},
      {com(base(), "id", "abc"), {}},
      {com(base(), "nome", " "), {"Nome do plugin ausente."}},
      {com(base(), "versao", "1.2.3-beta.1"), {}},
      {com(base(), "versao", "10.0.0+build-7"), {}},
      {com(base(), "versao", "1.2"), {"Versão semântica inválida."}},
      {com(base(), "versao", "v1.2.3"), {"Versão semântica inválida."}},
      {com(base(), "versao", "1.2.3-"), {"Versão semântica inválida."}},
      {com(base(), "componentes", json::array()), {"O plugin não referencia nenhum componente."}},
      {com(base(), "componentes", json::array({{{"tipo", "hook"}, {"id", "outro"}}, {{"tipo", "hook"}, {"id", "outro"}}})),
       {"Componente não encontrado: hook:outro.", "Componente duplicado: hook:outro.",
        "Componente não encontrado: hook:outro."}},
      {com(base(), "componentes", json::array({{{"tipo", "habilidade"}, {"id", "resumo"}}})),
       {"Componente não encontrado: habilidade:resumo."}},
      // A server the plug-in brings is not looked up among the configured ones.
      {com(com(base(), "componentes", json::array({{{"tipo", "mcp"}, {"id", "docs"}}})), "mcp_servidores",
           json::array({servidor("docs", "https://d.example")})),
       {}},
      {com(base(), "mcp_servidores", json::array({servidor("mcp.docs-2", "HTTPS://d.example")})), {}},
      {com(base(), "mcp_servidores",
           json::array({servidor("d", "https://d.example"), servidor(".docs", "https://d.example")})),
       {"Identificador de servidor MCP inválido: d.", "Identificador de servidor MCP inválido: .docs."}},
      {com(base(), "mcp_servidores",
           json::array({servidor("a1", "http://a.example"), servidor("b1", "ftp://b.example"), servidor("c1", "c.example")})),
       {"O servidor MCP a1 precisa de uma URL HTTPS.", "O servidor MCP b1 precisa de uma URL HTTPS.",
        "O servidor MCP c1 precisa de uma URL HTTPS."}},
      {com(base(), "mcp_servidores",
           json::array({servidor("a1", "https://a.example/?api_key=1"), servidor("b1", "https://b.example", "cole seu TOKEN aqui")})),
       {"O servidor MCP a1 não pode trazer credencial.", "O servidor MCP b1 não pode trazer credencial."}},
      {com(base(), "permissoes", json::array({"terminal_local", "voar"})), {"Permissão desconhecida: voar."}},
      {com(base(), "plataformas", json::array({"Windows", "macOS"})), {"Plugin incompatível com linux."}},
      {com(base(), "plataformas", json::array({"LINUX"})), {}},
  };
  for (const auto& [m, esperado] : casos) EXPECT_EQ(errosDe(m), esperado) << m.dump();

  json seis = base();
  for (int i = 0; i < 6; ++i) seis["mcp_servidores"].push_back(servidor("s" + std::to_string(i), "https://s.example"));
  seis["mcp_servidores"][5]["url"] = "http://s.example";
  EXPECT_EQ(errosDe(seis), (Erros{"Um plugin não instala mais de 5 servidores MCP.", "O servidor MCP s5 precisa de uma URL HTTPS."}));

  // Everything wrong at once comes out in the rules' order, joined by spaces.
  json tudo = com(com(com(base(), "id", "x"), "versao", "1"), "plataformas", json::array({"windows"}));
  tudo["mcp_servidores"] = json::array({servidor("s", "http://s")});
  const auto r = ValidadorPluginZerezi::instance().validar(ManifestoPluginZerezi::fromJson(tudo), {}, {});
  EXPECT_EQ(r.texto(), "Identificador de servidor MCP inválido: s. O servidor MCP s precisa de uma URL HTTPS. "
                       "ID de plugin inválido. Versão semântica inválida. Componente não encontrado: hook:aviso. "
                       "Plugin incompatível com linux.");
  EXPECT_FALSE(r.valido());
}

} // namespace
