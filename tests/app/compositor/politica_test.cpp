#include <gtest/gtest.h>
#include <glib.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "core/permissoes/politica.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/store_no_app.hpp"

namespace zerezi {
namespace {

std::map<std::string, std::string> tabela(Politica p) {
  std::map<std::string, std::string> r;
  for (Capacidade c : kCapacidades) r[idDe(c)] = nomeDe(portaDe(p, c));
  return r;
}

TEST(Politica, TheSettingsMatchAPresetOnlyWhenAllTwelveAgree) {
  for (Politica p : kPoliticas) EXPECT_EQ(politicaDe(tabela(p)), p) << nomeDe(p);
  EXPECT_EQ(politicaDe({}), std::nullopt) << "the defaults are no preset";
  auto quase = tabela(Politica::aprovarPorMim);
  quase["navegador"] = "perguntar";
  EXPECT_EQ(politicaDe(quase), std::nullopt);
  auto comExtra = tabela(Politica::solicitar);
  comExtra["porta_desconhecida"] = "permitir";
  EXPECT_EQ(politicaDe(comExtra), Politica::solicitar) << "unknown ids do not count";
  EXPECT_EQ(portaDe(Politica::aprovarPorMim, Capacidade::arquivos), Permissao::permitir);
  EXPECT_EQ(portaDe(Politica::aprovarPorMim, Capacidade::terminalLocal), Permissao::perguntar);
}

class PoliticaGuardada : public ::testing::Test {
protected:
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    if (Store::instance().pronto()) return;
    char* pasta = g_dir_make_tmp("politica-XXXXXX", nullptr);
    base::rodar(Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }
  static nlohmann::json guardado() {
    auto texto = Store::instance().lerPermissoesDoProjeto("");
    return texto ? nlohmann::json::parse(*texto) : nlohmann::json();
  }
  static void guardar(const nlohmann::json& j) {
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", j.dump()));
    Permissoes::instance().carregar();
  }
};

TEST_F(PoliticaGuardada, APresetSetsAllTwelveAndDropsApprovalsItNoLongerAllows) {
  guardar({{"portas", {{"terminal_local", "permitir"}}},
           {"sempre", {"terminal_local|ls", "arquivos|/tmp/a", "mcp|x"}},
           {"historico", {{{"c", "arquivos"}, {"p", "/a"}, {"d", "permitido"}, {"q", 1}}}},
           {"cerca", true}});
  int avisos = 0;
  const auto ouvinte = avisosDaPolitica().adicionarOuvinte([&] { ++avisos; });
  base::rodar(aplicarPolitica(Politica::aprovarPorMim));
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(politicaAtual(), Politica::aprovarPorMim);
  const auto j = guardado();
  EXPECT_EQ(j["atalho"], "aprovarPorMim");
  EXPECT_EQ(j["portas"]["terminal_local"], "perguntar");
  EXPECT_EQ(j["sempre"], nlohmann::json::array({"arquivos|/tmp/a"})) << "only what the preset still allows";
  EXPECT_EQ(j["historico"].size(), 1u) << "the rest of the state is kept";
  EXPECT_EQ(j["cerca"], true);

  // One door changed by hand: custom, and its standing approvals go.
  base::rodar(definirPorta(Capacidade::arquivos, Permissao::perguntar));
  EXPECT_EQ(politicaAtual(), std::nullopt);
  EXPECT_TRUE(guardado()["atalho"].is_null());
  EXPECT_TRUE(guardado()["sempre"].empty());
  // Choosing the same preset again resets the doors to it.
  base::rodar(aplicarPolitica(Politica::aprovarPorMim));
  EXPECT_EQ(politicaAtual(), Politica::aprovarPorMim);
  avisosDaPolitica().removerOuvinte(ouvinte);
}

TEST_F(PoliticaGuardada, AnUnreadableStateIsReplacedWhole) {
  base::rodar(Store::instance().gravarPermissoesDoProjeto("", "não é json"));
  Permissoes::instance().carregar();
  EXPECT_EQ(politicaAtual(), std::nullopt);
  base::rodar(aplicarPolitica(Politica::acessoCompleto));
  EXPECT_EQ(politicaAtual(), Politica::acessoCompleto);
  EXPECT_EQ(guardado()["portas"].size(), 12u);
}

} // namespace
} // namespace zerezi
