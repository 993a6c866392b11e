// The picker's groups of presets and what a local search leads to.
#include "ui/provedores/grupos_de_presets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/presets/presets.hpp"
#include "llm/entorno/deteccao_local.hpp"

using namespace zerezi;
using Lista = std::vector<std::string>;

namespace {

std::vector<Lista> ids(const std::vector<GrupoDePresets>& grupos) {
  std::vector<Lista> r;
  for (const auto& g : grupos) {
    Lista l;
    for (const Preset* p : g.presets) l.emplace_back(p->id);
    r.push_back(l);
  }
  return r;
}

Preset umPreset(const char* id, bool casa, ProviderAccess acesso) {
  return {id, id, ProviderKind::openai, "", "", std::nullopt, "", casa, acesso, "", {}};
}

TEST(GruposDePresets, FiveGroupsInOrderEachKeepingTheTableOrder) {
  const std::array tabela = {
      umPreset("casa-oficial", true, ProviderAccess::contaOficial),
      umPreset("nuvem-1", false, ProviderAccess::api),
      umPreset("llamacpp", false, ProviderAccess::api),
      umPreset("conta-x", false, ProviderAccess::contaOficial),
      umPreset("ollama", false, ProviderAccess::api),
      umPreset("nuvem-2", false, ProviderAccess::api),
  };
  const auto grupos = gruposDePresets(tabela);
  ASSERT_EQ(grupos.size(), 5u);
  EXPECT_STREQ(grupos[0].titulo, "Da casa");
  EXPECT_STREQ(grupos[1].titulo, "Assinaturas oficiais");
  EXPECT_STREQ(grupos[2].titulo, "Neste computador");
  EXPECT_STREQ(grupos[3].titulo, "Na nuvem");
  EXPECT_STREQ(grupos[4].titulo, "Personalizado");
  // A preset both of the house and an official account is in both; the
  // cloud takes only what no other group took; an empty group stays.
  EXPECT_EQ(ids(grupos),
            (std::vector<Lista>{
                {"casa-oficial"}, {"casa-oficial", "conta-x"}, {"llamacpp", "ollama"}, {"nuvem-1", "nuvem-2"}, {}}));
}

TEST(GruposDePresets, TheBuiltInTableLeavesNoPresetOut) {
  const auto grupos = gruposDePresets(presets::todos());
  std::size_t listados = 0;
  for (const auto& g : grupos) listados += g.presets.size();
  EXPECT_GE(listados, presets::todos().size());
  const auto l = ids(grupos);
  EXPECT_EQ(l[0], Lista{"zerezi"});
  EXPECT_EQ(l[2], (Lista{"ollama", "lmstudio", "llamacpp"}));
  EXPECT_EQ(l[4], Lista{"custom"});
  for (const auto& id : l[1]) EXPECT_EQ(id.rfind("conta-", 0), 0u) << id;
}

TEST(GruposDePresets, OneServerFoundChoosesItsPresetAndOtherwiseTheResultIsSaid) {
  const auto achado = [](const char* id) { return ProvedorLocalEncontrado{id, id, "http://127.0.0.1/v1", {}}; };
  const auto um = desfechoDaBusca({achado("lmstudio")});
  ASSERT_NE(um.escolhido, nullptr);
  EXPECT_EQ(um.escolhido->id, "lmstudio");
  EXPECT_FALSE(um.mensagem);

  const auto dois = desfechoDaBusca({achado("ollama"), achado("llamacpp")});
  EXPECT_EQ(dois.escolhido, nullptr);
  EXPECT_EQ(dois.achados, (std::set<std::string>{"ollama", "llamacpp"}));
  EXPECT_EQ(dois.mensagem, "Mais de um servidor encontrado. Escolha abaixo.");

  const auto nenhum = desfechoDaBusca({});
  EXPECT_EQ(nenhum.escolhido, nullptr);
  EXPECT_TRUE(nenhum.achados.empty());
  EXPECT_EQ(nenhum.mensagem, "Nenhum servidor local respondeu neste computador.");
}

} // namespace
