#include "app/presets/presets.hpp"

#include "textos/idioma.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace {

using namespace zerezi;

TEST(Presets, VinteETresComIdsUnicosNaOrdemDaLista) {
  auto todos = presets::todos();
  ASSERT_EQ(todos.size(), 23u);
  std::set<std::string_view> ids;
  for (const auto& p : todos) EXPECT_TRUE(ids.insert(p.id).second) << "repeated id " << p.id;
  EXPECT_EQ(todos.front().id, "conta-codex");
  EXPECT_EQ(todos[8].id, "zerezi");
  EXPECT_EQ(todos.back().id, "custom");
}

TEST(Presets, CadaFamiliaSegueSuaRegra) {
  int destacados = 0;
  for (const auto& p : presets::todos()) {
    destacados += p.destaque;
    if (p.access == ProviderAccess::contaOficial) {
      // Account presets: reached through their tool, no key page, models listed.
      EXPECT_EQ(p.baseUrl, "runtime://" + std::string(p.runtimeId)) << p.id;
      EXPECT_FALSE(p.keyUrl) << p.id;
      EXPECT_FALSE(p.models.empty()) << p.id;
      EXPECT_TRUE(p.id.starts_with("conta-")) << p.id;
    } else {
      EXPECT_TRUE(p.runtimeId.empty()) << p.id;
      EXPECT_TRUE(p.models.empty()) << p.id;
      bool local = p.baseUrl.starts_with("http://127.0.0.1:");
      bool nuvem = p.baseUrl.starts_with("https://");
      EXPECT_EQ(p.keyUrl.has_value(), nuvem) << p.id;
      EXPECT_TRUE(p.keyUrl.value_or("https://").starts_with("https://")) << p.id;
      EXPECT_TRUE(!local || p.model.empty()) << p.id;
      EXPECT_TRUE(local || nuvem || p.id == "custom") << p.id;
    }
  }
  EXPECT_EQ(destacados, 1);
  EXPECT_TRUE(presets::presetById("zerezi")->destaque);
}

TEST(Presets, PorIdExato) {
  const Preset* zerezi = presets::presetById("zerezi");
  ASSERT_NE(zerezi, nullptr);
  EXPECT_EQ(zerezi, &presets::todos()[8]);
  EXPECT_EQ(presets::presetById("Zerezi"), nullptr);
  EXPECT_EQ(presets::presetById(" zerezi"), nullptr);
  EXPECT_EQ(presets::presetById(""), nullptr);
  ASSERT_NE(presets::presetById("conta-copilot"), nullptr);
  EXPECT_EQ(presets::presetById("conta-copilot")->models.size(), 14u);
  EXPECT_EQ(presets::presetById("ollama")->baseUrl, "http://127.0.0.1:11434/v1");
}

TEST(Presets, PerfilFeitoDoPreset) {
  const Preset& anthropic = *presets::presetById("anthropic");
  ProviderProfile p = anthropic.toProfile("perfil-1");
  EXPECT_EQ(p.id(), "perfil-1");
  EXPECT_EQ(p.name, "Anthropic (Claude)");
  EXPECT_EQ(p.kind, ProviderKind::anthropic);
  EXPECT_EQ(p.baseUrl, "https://api.anthropic.com/v1");
  EXPECT_EQ(p.model, "claude-sonnet-4-5");
  EXPECT_TRUE(p.models.empty());
  EXPECT_EQ(p.presetId, "anthropic");
  EXPECT_EQ(p.keyUrl, std::string(*anthropic.keyUrl));
  EXPECT_EQ(p.access, ProviderAccess::api);
  EXPECT_EQ(p.runtimeId, "");
  EXPECT_EQ(p.systemPrompt, "");
  EXPECT_TRUE(p.supportsVision);
  EXPECT_FALSE(p.builtin);
  EXPECT_FALSE(p.guestAccess);
  EXPECT_FALSE(p.ziVidu);
  EXPECT_FALSE(p.supportsWeb);
  EXPECT_FALSE(p.supportsImageGeneration);
  EXPECT_FALSE(p.fallbackCoding);
  EXPECT_TRUE(p.modelInfo.json().is_object());
  EXPECT_TRUE(p.modelInfo.json().empty());
  // Left for the profile to decide when unset.
  EXPECT_FALSE(p.docsUrl);
  EXPECT_FALSE(p.temperature);
  EXPECT_FALSE(p.autoResumo);
  EXPECT_FALSE(p.resumoLimite);
  EXPECT_FALSE(p.modelosVisiveis);
  EXPECT_FALSE(p.voltasFerramenta);
  EXPECT_FALSE(p.minutosCicloFerramentas);
}

TEST(Presets, SoOPresetDaCasaTemWebImagensEReserva) {
  for (const auto& preset : presets::todos()) {
    ProviderProfile p = preset.toProfile("x");
    bool daCasa = preset.id == "zerezi";
    EXPECT_EQ(p.supportsWeb, daCasa) << preset.id;
    EXPECT_EQ(p.supportsImageGeneration, daCasa) << preset.id;
    EXPECT_EQ(p.fallbackCoding, daCasa) << preset.id;
  }
}

TEST(Presets, PerfilDeContaLevaFerramentaEModelos) {
  ProviderProfile p = presets::presetById("conta-claude")->toProfile("c");
  EXPECT_EQ(p.access, ProviderAccess::contaOficial);
  EXPECT_TRUE(p.usaContaOficial());
  EXPECT_EQ(p.runtimeId, "claude");
  EXPECT_EQ(p.baseUrl, "runtime://claude");
  EXPECT_EQ(p.models, (std::vector<std::string>{"sonnet", "opus", "fable", "haiku"}));
  EXPECT_FALSE(p.keyUrl);
}

TEST(Presets, PerfilSobreviveAoJson) {
  ProviderProfile p = presets::presetById("zerezi")->toProfile("casa");
  EXPECT_EQ(ProviderProfile::fromJson(p.toJson()), p);
}

TEST(Presets, TodaDicaTemTraducao) {
  for (const auto& preset : presets::todos()) {
    if (preset.dica.empty()) continue;
    for (const char* idioma : {"en", "es", "ja"})
      EXPECT_NE(Idioma::traducao(idioma, preset.dica), nullptr) << idioma << ": " << preset.dica;
  }
}

} // namespace
