#include <nlohmann/json.hpp>

#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

using teste_governanca::ComPermissoes;
using Modelo = ComPermissoes;

nlohmann::json guardado(const std::string& projeto = "") {
  auto texto = Store::instance().lerPermissoesDoProjeto(projeto);
  return texto ? nlohmann::json::parse(*texto) : nlohmann::json();
}

TEST_F(Modelo, AnUnconfiguredProjectReadsTheDefaultTableAndMatchesNoPreset) {
  guardado(); // the fixture stored "{}"
  EXPECT_EQ(p().politica(), std::nullopt);
  EXPECT_EQ(p().de(Capacidade::agentes), Permissao::permitir);
  EXPECT_EQ(p().de(Capacidade::terminalLocal), Permissao::negar);
  EXPECT_EQ(p().de(Capacidade::arquivos), Permissao::perguntar);
  for (const char* ruim : {"não é json", "[1,2]", R"({"portas":{"arquivos":7}})", R"({"historico":[{"c":"a","q":"x"}]})"}) {
    const auto e = Permissoes::lerEstado(std::string(ruim));
    EXPECT_EQ(e.portas.at("arquivos"), Permissao::perguntar) << ruim;
    EXPECT_TRUE(e.historico.empty()) << ruim;
  }
}

TEST_F(Modelo, AStateWithOnlyTheTerminalInfersItsPresetButDeviceControlStaysClosed) {
  guardado();
  guardar("", R"({"portas":{"terminal_local":"perguntar","fantasma":"permitir","navegador":"talvez"}})");
  const auto& e = p().estado();
  EXPECT_EQ(e.atalho, Politica::solicitar);
  for (Capacidade c : kCapacidades)
    EXPECT_EQ(p().de(c), c == Capacidade::controleAparelho ? Permissao::negar : Permissao::perguntar) << idDe(c);
  EXPECT_TRUE(e.novasFechadas.count("controle_aparelho"));
  EXPECT_EQ(p().politica(), Politica::solicitar);
  EXPECT_EQ(p().fotografia().size(), 12u) << "extra ids are not part of the snapshot";

  definir(Capacidade::controleAparelho, Permissao::perguntar);
  EXPECT_FALSE(p().estado().novasFechadas.count("controle_aparelho"));
  EXPECT_EQ(p().politica(), Politica::solicitar);
  EXPECT_EQ(guardado()["portas"]["fantasma"], "permitir") << "unknown ids are written back";
}

TEST_F(Modelo, PresetsAndSingleChangesKeepOrDropTheStandingApprovals) {
  guardar("", R"({"sempre":["arquivos|a","arquivos|b","mcp|x"]})");
  base::rodar(p().aplicar(Politica::aprovarPorMim));
  EXPECT_EQ(p().politica(), Politica::aprovarPorMim);
  EXPECT_EQ(p().estado().sempre, (std::set<std::string>{"arquivos|a", "arquivos|b"}));
  definir(Capacidade::arquivos, Permissao::permitir);
  EXPECT_EQ(p().estado().sempre.size(), 2u) << "allowing keeps them";
  definir(Capacidade::navegador, Permissao::perguntar);
  EXPECT_EQ(p().politica(), std::nullopt);
  EXPECT_EQ(p().estado().atalho, std::nullopt);
  definir(Capacidade::arquivos, Permissao::perguntar);
  EXPECT_TRUE(p().estado().sempre.empty());

  base::rodar(p().bloquearTudo());
  for (Capacidade c : kCapacidades) EXPECT_EQ(p().de(c), Permissao::negar);
  const auto j = guardado();
  EXPECT_TRUE(j["atalho"].is_null());
  EXPECT_EQ(j["portas"].size(), 12u);
  // The stored keys, in their order.
  std::vector<std::string> chaves;
  const auto ordenado = nlohmann::ordered_json::parse(*Store::instance().lerPermissoesDoProjeto(""));
  for (const auto& [k, v] : ordenado.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"portas", "atalho", "novas_fechadas", "sempre", "cerca", "pastas",
                                              "historico"}));
}

TEST_F(Modelo, FoldersAreStoredOnceInCanonicalFormAndTheHistoryIsCutTo200) {
  base::rodar(p().adicionarPasta("/home/u/proj"));
  base::rodar(p().adicionarPasta("/home/u/proj/"));
  base::rodar(p().adicionarPasta("/home/u/x/../proj"));
  EXPECT_EQ(p().pastas(), std::vector<std::string>{"/home/u/proj"});
  base::rodar(p().removerPasta("/home/u//proj"));
  EXPECT_TRUE(p().pastas().empty());

  nlohmann::json historico = nlohmann::json::array();
  for (int i = 0; i < 250; ++i) historico.push_back({{"c", "arquivos"}, {"p", std::to_string(i)}, {"d", "negado"}, {"q", i}});
  guardar("", nlohmann::json{{"historico", historico}}.dump());
  EXPECT_EQ(p().historico().size(), 250u) << "read whole";
  base::rodar(p().ligarCerca(true));
  EXPECT_EQ(guardado()["historico"].size(), 200u) << "written back cut";
  EXPECT_EQ(guardado()["historico"][0]["p"], "0") << "newest first";
}

TEST_F(Modelo, ChangesAreSavedThenListenersToldOnce) {
  int avisos = 0;
  const auto id = p().adicionarOuvinte([&] {
    ++avisos;
    EXPECT_EQ(guardado()["portas"]["mcp"], "permitir") << "told after the store has it";
  });
  definir(Capacidade::mcp, Permissao::permitir);
  p().removerOuvinte(id);
  EXPECT_EQ(avisos, 1);
  p().carregar();
  EXPECT_EQ(p().de(Capacidade::mcp), Permissao::permitir);
}

} // namespace
} // namespace zerezi
