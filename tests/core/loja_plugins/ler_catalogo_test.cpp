// Reading the store's index: which entries are listed, and what fails it whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/loja_plugins/loja_plugins.hpp"
#include "tests/core/loja_plugins/manifestos.hpp"

using namespace zerezi;
using nlohmann::json;
using teste::entradaDaLoja;
using teste::manifestoDaLoja;

namespace {

std::vector<std::string> ids(const std::string& texto) {
  std::vector<std::string> r;
  for (const auto& i : LojaPlugins::lerCatalogo(texto)) r.push_back(i.manifesto.id);
  return r;
}

struct Caso {
  const char* nome;
  json indice;
  std::vector<std::string> listados;
};

TEST(LerCatalogoDaLoja, ListsWhatCanBeInstalled) {
  json semAutor = manifestoDaLoja("sem-autor", "");
  json ruim = manifestoDaLoja("ruim");
  ruim["origem"] = "Conta";
  json comUrl = entradaDaLoja("com-url");
  comUrl["url"] = "https://outro.exemplo/x.json";
  comUrl["sha256"] = 42;
  json soUrl = {{"url", "https://outro.exemplo/x.json"}, {"sha256", "ab"}};
  const std::vector<Caso> casos = {
      {"bare list", json::array({entradaDaLoja("a"), entradaDaLoja("b")}), {"a", "b"}},
      {"wrapped", {{"plugins", json::array({entradaDaLoja("a"), entradaDaLoja("b")})}}, {"a", "b"}},
      {"empty", json::array(), {}},
      {"no author, blank author",
       json::array({{{"manifesto", semAutor}}, entradaDaLoja("espacos", "   "), entradaDaLoja("c")}),
       {"c"}},
      {"repeated id: the first", json::array({entradaDaLoja("a", "Ana"), entradaDaLoja("a", "Bia"), entradaDaLoja("b")}),
       {"a", "b"}},
      {"url and sha256 change nothing", json::array({comUrl, soUrl}), {"com-url"}},
      {"no manifest, not an object, not an entry",
       json::array({{{"nome", "x"}}, {{"manifesto", "texto"}}, 7, "x", nullptr, entradaDaLoja("d")}),
       {"d"}},
      {"a bad manifest hides only itself", json::array({{{"manifesto", ruim}}, entradaDaLoja("e")}), {"e"}},
  };
  for (const auto& c : casos) EXPECT_EQ(ids(c.indice.dump()), c.listados) << c.nome;

  const auto itens = LojaPlugins::lerCatalogo(json::array({entradaDaLoja("a")}).dump());
  ASSERT_EQ(itens.size(), 1u);
  EXPECT_EQ(itens[0].manifesto.nome, "Kit a");
  EXPECT_FALSE(itens[0].manifesto.habilitado);
}

TEST(LerCatalogoDaLoja, AManifestThatSaysItIsOnArrivesOff) {
  json m = manifestoDaLoja("ligado");
  m["habilitado"] = true;
  const auto itens = LojaPlugins::lerCatalogo(json::array({{{"manifesto", m}}}).dump());
  ASSERT_EQ(itens.size(), 1u);
  EXPECT_FALSE(itens[0].manifesto.habilitado);
}

TEST(LerCatalogoDaLoja, WhatFailsTheWholeIndex) {
  json tipoErrado = manifestoDaLoja("tipo");
  tipoErrado["permissoes"] = "terminal_local";
  const std::vector<std::pair<std::string, std::string>> casos = {
      {json::object().dump(), "O catálogo precisa ser uma lista de plugins."},
      {json{{"plugins", {{"a", 1}}}}.dump(), "O catálogo precisa ser uma lista de plugins."},
      {json{{"plugins", "x"}}.dump(), "O catálogo precisa ser uma lista de plugins."},
      {"42", "O catálogo precisa ser uma lista de plugins."},
      {"[{", "O arquivo não é um JSON válido."},
  };
  for (const auto& [texto, mensagem] : casos) {
    try {
      LojaPlugins::lerCatalogo(texto);
      ADD_FAILURE() << texto;
    } catch (const ErroDaLoja& e) {
      EXPECT_EQ(std::string(e.what()), mensagem) << texto;
    }
  }
  // A list field of the wrong kind is no format error: not skipped.
  EXPECT_THROW(LojaPlugins::lerCatalogo(json::array({entradaDaLoja("a"), {{"manifesto", tipoErrado}}}).dump()),
               ErroDeTipoNoManifesto);
}

TEST(LerCatalogoDaLoja, TheDefaultIndexSitsBesideTheAccountService) {
  EXPECT_EQ(LojaPlugins::enderecoDoCatalogo("https://api.exemplo.com/v1/?x=1#y"),
            "https://api.exemplo.com/plugins/catalogo.json");
  EXPECT_EQ(LojaPlugins::enderecoDoCatalogo(" https://127.0.0.1:8443 "), "https://127.0.0.1:8443/plugins/catalogo.json");
  EXPECT_THROW(LojaPlugins::enderecoDoCatalogo("não é endereço"), ErroDaLoja);
}

} // namespace
