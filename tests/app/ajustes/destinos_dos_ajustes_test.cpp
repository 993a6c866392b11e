// Which settings rows exist and which the menus' search finds.
#include "app/ajustes/destinos_dos_ajustes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace zerezi;

namespace {

const Traducao kPortugues = [](const std::string& s) { return s; };

// Signed in, in the main window, unless told otherwise.
struct Onde {
  bool conectado = true;
  bool janela = true;
};
std::vector<DestinoAjustes> todos(Onde onde = {}) {
  return destinosDosAjustes({onde.conectado, onde.janela, [](const std::string&) { return true; }});
}

std::vector<std::string> ids(const std::vector<DestinoAjustes>& ds) {
  std::vector<std::string> fora;
  for (const auto& d : ds) fora.push_back(d.id);
  return fora;
}

bool tem(const std::vector<DestinoAjustes>& ds, const std::string& id) {
  auto v = ids(ds);
  return std::find(v.begin(), v.end(), id) != v.end();
}

TEST(DestinosDosAjustes, TheTableHoldsEveryRowOnceWithSectionsTitledAsTheRow) {
  auto ds = todos();
  ASSERT_EQ(ds.size(), 36u);
  auto v = ids(ds);
  std::sort(v.begin(), v.end());
  EXPECT_EQ(std::adjacent_find(v.begin(), v.end()), v.end()) << "ids are unique";
  for (const auto& d : ds) {
    EXPECT_NE(d.secao.has_value(), !d.pagina.empty()) << d.id << ": a section or a page, never both";
    if (d.secao) {
      EXPECT_EQ(*d.secao, d.titulo);
    }
  }
  EXPECT_EQ(ds.front().id, "conta");
  EXPECT_EQ(ds.back().id, "sobre");
}

TEST(DestinosDosAjustes, ConditionalRowsFollowTheAccountTheWindowAndThePagesThatExist) {
  auto foraDaConta = todos({.conectado = false});
  for (const char* id : {"creditos", "faturas", "avisos"}) EXPECT_FALSE(tem(foraDaConta, id)) << id;
  EXPECT_TRUE(tem(foraDaConta, "janela"));
  auto flutuante = todos({.janela = false});
  EXPECT_FALSE(tem(flutuante, "janela"));
  EXPECT_TRUE(tem(flutuante, "avisos"));

  auto soSecoes = destinosDosAjustes({true, true, [](const std::string& p) { return p == "uso"; }});
  EXPECT_TRUE(tem(soSecoes, "uso"));
  EXPECT_FALSE(tem(soSecoes, "perfil")) << "a page that cannot be built here is not listed";
  EXPECT_TRUE(tem(soSecoes, "aparencia"));
  EXPECT_FALSE(tem(destinosDosAjustes({true, true, nullptr}), "uso"));

  CondicoesDosAjustes semDazudirs{true, true, [](const std::string&) { return true; },
                                  [](const std::string& s) { return s != "Dazudirs"; }};
  EXPECT_FALSE(tem(destinosDosAjustes(semDazudirs), "dazudirs")) << "a section nobody draws is not listed";
  EXPECT_TRUE(tem(destinosDosAjustes(semDazudirs), "sobre"));
}

TEST(NormalizarBusca, LowersTrimsAndDropsAccents) {
  const std::map<std::string, std::string> casos = {
      {"  NOTIFICAÇÕES  ", "notificacoes"},
      {"Aparência", "aparencia"},
      {"ÁÀÂÃÄ éÈÊË ÍÌÎÏ", "aaaaa eeee iiii"},
      {"ÓÒÔÕÖ ÚÙÛÜ Ç Ñ", "ooooo uuuu c n"},
      {"conta  idioma", "conta  idioma"},
      {"\t\n ", ""},
      {"日本 ß", "日本 ß"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(normalizarBusca(entrada), esperado) << entrada;
}

TEST(DestinosVisiveis, SearchMatchesTitlesGroupsAndWordsAcrossItems) {
  auto ds = todos();
  struct Caso {
    const char* busca;
    const char* grupo;
    const char* deve;
    const char* naoDeve;
  };
  const Caso casos[] = {
      {"notificacoes", "Todos", "notificacoes", "conta"},
      {"NOTIFICAÇÕES", "Todos", "notificacoes", "sobre"},
      {"  notificações ", "Todos", "notificacoes", "janela"},
      {"conta idioma", "Todos", "conta", "perfil"}, // group then first word of "Conta"
      {"bandeja", "Todos", "janela", "sobre"},
      {"modelos", "IA", "provedores", "codigo"},
      {"git", "Programação", "worktrees", "ferramentas-sistema"}, // the group narrows first
  };
  for (const auto& c : casos) {
    auto v = destinosVisiveis(ds, c.busca, c.grupo, kPortugues);
    EXPECT_TRUE(tem(v, c.deve)) << c.busca;
    EXPECT_FALSE(tem(v, c.naoDeve)) << c.busca;
  }
  EXPECT_EQ(destinosVisiveis(ds, "   ", "Todos", kPortugues).size(), ds.size()) << "blank is no search";
  EXPECT_TRUE(destinosVisiveis(ds, "", kGrupoAdministracao, kPortugues).empty());
  EXPECT_TRUE(destinosVisiveis(ds, "xyzzy", "Todos", kPortugues).empty());
  for (const auto& d : destinosVisiveis(ds, "", "IA", kPortugues)) EXPECT_EQ(d.grupo, "IA");
}

TEST(DestinosVisiveis, TitlesMatchInTheInterfaceLanguageAndWordsUntranslated) {
  const Traducao ingles = [](const std::string& s) {
    if (s == "Janela") return std::string("Window");
    if (s == "Aplicativo") return std::string("Application");
    return s;
  };
  auto ds = todos();
  EXPECT_TRUE(tem(destinosVisiveis(ds, "window", "Todos", ingles), "janela"));
  EXPECT_FALSE(tem(destinosVisiveis(ds, "window", "Todos", kPortugues), "janela"));
  EXPECT_TRUE(tem(destinosVisiveis(ds, "bandeja", "Todos", ingles), "janela"));
  EXPECT_FALSE(tem(destinosVisiveis(ds, "aplicativo", "Todos", ingles), "janela"));
}

TEST(AtalhosOferecidos, FollowTheSearchAndTheNarrowGroup) {
  const std::vector<std::string> atalhos = {"Painel", "Usuários"};
  EXPECT_EQ(atalhosOferecidos(atalhos, "", "Todos", false, kPortugues), atalhos);
  EXPECT_EQ(atalhosOferecidos(atalhos, "administracao", "Todos", false, kPortugues), atalhos);
  EXPECT_EQ(atalhosOferecidos(atalhos, "usuarios", "Todos", false, kPortugues), std::vector<std::string>{"Usuários"});
  EXPECT_TRUE(atalhosOferecidos(atalhos, "", "IA", true, kPortugues).empty()) << "narrow: another group chip";
  EXPECT_EQ(atalhosOferecidos(atalhos, "", "IA", false, kPortugues), atalhos) << "wide: no chips";
  EXPECT_EQ(atalhosOferecidos(atalhos, "", kGrupoAdministracao, true, kPortugues), atalhos);
  EXPECT_TRUE(atalhosOferecidos({}, "", "Todos", false, kPortugues).empty());
}

TEST(SecaoDoDestino, NamesTheSectionOfASectionRowOnly) {
  auto ds = todos();
  EXPECT_EQ(secaoDoDestino(ds, "provedores"), std::optional<std::string>("Provedores"));
  EXPECT_EQ(secaoDoDestino(ds, "perfil"), std::nullopt);
  EXPECT_EQ(secaoDoDestino(ds, "nada"), std::nullopt);
}

} // namespace
