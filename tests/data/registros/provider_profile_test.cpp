#include "data/registros/provider_profile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/linha.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

ProviderProfile completo() {
  ProviderProfile p("p1");
  p.name = "Meu";
  p.kind = ProviderKind::anthropic;
  p.baseUrl = "https://api";
  p.model = "m1";
  p.models = {"m1", "m2"};
  p.presetId = "anthropic";
  p.docsUrl = "https://docs";
  p.keyUrl = "https://key";
  p.temperature = 0.3;
  p.systemPrompt = "sp";
  p.supportsVision = false;
  p.builtin = true;
  p.guestAccess = true;
  p.ziVidu = true;
  p.supportsWeb = true;
  p.supportsImageGeneration = true;
  p.modelInfo = Json{{"m1", {{"default", "high"}}}};
  p.autoResumo = false;
  p.resumoLimite = 5000;
  p.modelosVisiveis = std::vector<std::string>{"m2"};
  p.fallbackCoding = true;
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = "ferramenta";
  p.voltasFerramenta = 30;
  p.minutosCicloFerramentas = 15;
  return p;
}

TEST(ProviderProfile, JsonRoundTripFullAndMinimal) {
  for (const ProviderProfile& p : {completo(), ProviderProfile("p2")}) {
    Json j = p.toJson();
    EXPECT_EQ(j.size(), 26u);
    EXPECT_EQ(ProviderProfile::fromJson(Json::parse(j.dump())), p);
    EXPECT_EQ(ProviderProfile::fromJson(nlohmann::json::parse(j.dump())), p);
  }
}

TEST(ProviderProfile, WritesEveryKeyInOrder) {
  Json j = ProviderProfile("p2").toJson();
  std::vector<std::string> chaves;
  for (auto it = j.begin(); it != j.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{
                        "id", "name", "kind", "base_url", "model", "models", "preset_id", "docs_url", "key_url",
                        "temperature", "system_prompt", "supports_vision", "builtin", "guest_access", "zu_sync",
                        "supports_web", "supports_image_generation", "model_info", "auto_resumo", "resumo_limite",
                        "modelos_visiveis", "fallback_coding", "access", "runtime_id", "voltas_ferramenta",
                        "minutos_ciclo_ferramentas"}));
  EXPECT_TRUE(j["preset_id"].is_null());
  EXPECT_TRUE(j["modelos_visiveis"].is_null());
  EXPECT_EQ(j["kind"], "openai");
  EXPECT_EQ(j["access"], "api");
}

TEST(ProviderProfile, OnlyIdTakesDefaults) {
  auto p = ProviderProfile::fromJson(Json{{"id", "x"}});
  EXPECT_EQ(p.kind, ProviderKind::openai);
  EXPECT_EQ(p.access, ProviderAccess::api);
  EXPECT_TRUE(p.supportsVision);
  EXPECT_FALSE(p.supportsWeb || p.supportsImageGeneration || p.fallbackCoding);
  EXPECT_TRUE(p.models.empty());
  EXPECT_EQ(p.limiteDeResumo(), 12000);
}

TEST(ProviderProfile, HouseServiceDefaults) {
  auto casa = ProviderProfile::fromJson(Json{{"id", "x"}, {"preset_id", "zerezi"}});
  EXPECT_TRUE(casa.supportsWeb && casa.supportsImageGeneration && casa.fallbackCoding);
  EXPECT_EQ(casa.limiteDeResumo(), 24000);
  EXPECT_FALSE(ProviderProfile::fromJson(Json{{"id", "x"}, {"preset_id", "zerezi"}, {"supports_web", false}}).supportsWeb);
}

TEST(ProviderProfile, LenientValues) {
  auto p = ProviderProfile::fromJson(Json{{"id", "x"},
                                          {"kind", "cohere"},
                                          {"access", "contaOficial"},
                                          {"models", {3, "b"}},
                                          {"modelos_visiveis", {"zzz"}},
                                          {"resumo_limite", 5000.7},
                                          {"temperature", 1},
                                          {"runtime_id", 12},
                                          {"voltas_ferramenta", 8.9}});
  EXPECT_EQ(p.kind, ProviderKind::openai);
  EXPECT_TRUE(p.usaContaOficial());
  EXPECT_EQ(p.models, (std::vector<std::string>{"3", "b"}));
  EXPECT_EQ(p.modelosParaMostrar(), p.models);
  EXPECT_FALSE(p.temFiltroDeModelos());
  EXPECT_EQ(p.resumoLimite, 5000);
  EXPECT_EQ(p.limiteDeResumo(), 5000);
  EXPECT_EQ(p.temperature, 1.0);
  EXPECT_EQ(p.runtimeId, "12");
  EXPECT_EQ(p.voltasFerramenta, 8);
  EXPECT_EQ(ProviderProfile::fromJson(Json{{"id", "x"}, {"access", 1}}).access, ProviderAccess::api);
}

TEST(ProviderProfile, WrongKindsRaise) {
  const Json casos[] = {
      Json{{"name", "sem id"}},
      Json{{"id", 5}},
      Json{{"id", "x"}, {"name", 5}},
      Json{{"id", "x"}, {"models", "m1"}},
      Json{{"id", "x"}, {"builtin", "true"}},
      Json{{"id", "x"}, {"model_info", {1, 2}}},
      Json{{"id", "x"}, {"preset_id", 1}},
      Json{{"id", "x"}, {"resumo_limite", "muito"}},
      Json{{"id", "x"}, {"auto_resumo", 1}},
      Json::array(),
  };
  for (const auto& c : casos) EXPECT_THROW(ProviderProfile::fromJson(c), ErroDeRegistro) << c.dump();
}

TEST(ProviderProfile, ModelFilter) {
  ProviderProfile p("x");
  p.models = {"a", "b", "c"};
  EXPECT_EQ(p.modelosParaMostrar(), p.models);
  p.modelosVisiveis = std::vector<std::string>{};
  EXPECT_FALSE(p.temFiltroDeModelos());
  p.modelosVisiveis = std::vector<std::string>{"c", "a", "fora"};
  EXPECT_EQ(p.modelosParaMostrar(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(p.temFiltroDeModelos());
}

TEST(ProviderProfile, RecommendedThresholds) {
  std::pair<std::optional<std::string>, std::int64_t> casos[] = {
      {"openai", 24000},  {"gemini", 24000},       {"groq", 16000},     {"openrouter", 16000},
      {"ollama", 8000},   {"zerezi-local", 8000},  {"outro", 12000},    {std::nullopt, 12000},
  };
  for (const auto& [preset, limite] : casos) EXPECT_EQ(limiteDeResumoRecomendado(preset), limite);
}

TEST(ProviderProfile, CopySharesNothing) {
  ProviderProfile p = completo();
  ProviderProfile c = p.copy();
  EXPECT_EQ(c, p);
  c.models.push_back("m3");
  c.modelInfo.json()["m9"] = 1;
  EXPECT_EQ(p.models.size(), 2u);
  EXPECT_FALSE(p.modelInfo.json().contains("m9"));
}

TEST(ProviderProfile, NamesForStorageAndLogs) {
  EXPECT_EQ(paraLog(ProviderKind::gemini), "ProviderKind.gemini");
  EXPECT_EQ(paraLog(ProviderAccess::contaOficial), "ProviderAccess.contaOficial");
  for (auto k : {ProviderKind::openai, ProviderKind::anthropic, ProviderKind::gemini})
    EXPECT_EQ(kindFromString(nomeDoValor(k)), k);
  EXPECT_EQ(kindFromString("Gemini"), ProviderKind::openai);
}

} // namespace
} // namespace zerezi
