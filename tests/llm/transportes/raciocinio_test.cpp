#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "llm/transportes/raciocinio_provedor.hpp"

namespace zerezi::raciocinio_provedor {
namespace {

using ojson = nlohmann::ordered_json;

TEST(RaciocinioProvedor, ClaudeFamilies) {
  struct Caso {
    const char* modelo;
    FamiliaClaude familia;
  } casos[] = {
      {"claude-opus-4-6", FamiliaClaude::adaptativo46},
      {"claude-sonnet-4-5-20250929", FamiliaClaude::orcamento},
      {"claude-sonnet-4-20250514", FamiliaClaude::orcamento}, // the date is not a minor number
      {"claude-3-5-haiku-latest", FamiliaClaude::adaptativo},  // no number after the family word
      {"claude-haiku-4-5", FamiliaClaude::orcamento},
      {"claude-opus-4-7", FamiliaClaude::adaptativo},
      {"Claude-Opus-5", FamiliaClaude::adaptativo},
      {"claude-sonnet-20240229", FamiliaClaude::orcamento}, // a date caught as the major
      {"claude-opus-3", FamiliaClaude::orcamento},
      {"sonnet-fable-2", FamiliaClaude::adaptativo},
      {"gpt-5", FamiliaClaude::adaptativo},
  };
  for (const auto& c : casos) EXPECT_EQ(paraTexto(familiaClaude(c.modelo)), paraTexto(c.familia)) << c.modelo;
  EXPECT_EQ(paraTexto(FamiliaClaude::adaptativo46), "FamiliaClaude.adaptativo46");
}

TEST(RaciocinioProvedor, OpenAiFields) {
  const std::vector<std::string> nenhum;
  struct Caso {
    std::vector<std::string> niveis;
    const char* base;
    bool casa;
    const char* nivel;
    ojson esperado;
  } casos[] = {
      {{}, "https://api.example/v1", false, "auto", ojson::object()},
      {{}, "https://api.example/v1", false, "", ojson::object()},
      {{}, "https://api.example/v1", false, "xhigh", {{"reasoning_effort", "high"}}},
      {{}, "https://api.example/v1", false, "off", {{"reasoning_effort", "minimal"}}},
      {{"xhigh", "low"}, "https://api.example/v1", false, "xhigh", {{"reasoning_effort", "xhigh"}}},
      {{}, "https://OpenRouter.ai/api/v1", false, "minimal", {{"reasoning", {{"effort", "low"}}}}},
      {{}, "https://openrouter.ai/api/v1", false, "max", {{"reasoning", {{"effort", "high"}}}}},
      {{}, "https://zerezi.ai/v1", true, "off", {{"reasoning_effort", "off"}, {"enable_thinking", false}}},
      {{}, "https://zerezi.ai/v1", true, "max", {{"reasoning_effort", "max"}}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(raciocinioOpenAi(c.niveis, c.base, c.casa, c.nivel).json(), c.esperado) << c.base << " " << c.nivel;
  }
}

TEST(RaciocinioProvedor, AnthropicValues) {
  struct Caso {
    const char* modelo;
    const char* nivel;
    bool temperatura;
    ojson extras;
    std::int64_t maxTokens;
  } casos[] = {
      {"claude-sonnet-4-5", "auto", true, ojson::object(), 8192},
      {"claude-opus-4-6", "auto", true, ojson::object(), 16384},
      {"claude-opus-4-7", "", false, ojson::object(), 16384},
      {"claude-sonnet-4-5", "off", true, ojson::object(), 8192},
      {"claude-sonnet-4-5", "xhigh", false, {{"thinking", {{"type", "enabled"}, {"budget_tokens", 20480}}}}, 28672},
      {"claude-sonnet-4-5", "max", false, {{"thinking", {{"type", "enabled"}, {"budget_tokens", 32768}}}}, 40960},
      {"claude-opus-4-6", "off", true, {{"output_config", {{"effort", "low"}}}}, 16384},
      {"claude-opus-4-6", "xhigh", false,
       {{"thinking", {{"type", "adaptive"}}}, {"output_config", {{"effort", "high"}}}}, 32768},
      {"claude-opus-4-7", "xhigh", false,
       {{"thinking", {{"type", "adaptive"}, {"display", "summarized"}}}, {"output_config", {{"effort", "xhigh"}}}},
       64000},
      {"claude-opus-4-7", "medium", false,
       {{"thinking", {{"type", "adaptive"}, {"display", "summarized"}}}, {"output_config", {{"effort", "medium"}}}},
       24576},
      // Thinking that cannot be switched off still goes out, at the lowest effort.
      {"claude-opus-5", "off", false,
       {{"thinking", {{"type", "adaptive"}, {"display", "summarized"}}}, {"output_config", {{"effort", "low"}}}},
       16384},
      {"claude-opus-4-7", "off", false, {{"output_config", {{"effort", "low"}}}}, 16384},
  };
  for (const auto& c : casos) {
    const auto r = raciocinioAnthropic(c.modelo, c.nivel);
    EXPECT_EQ(r.temperatura, c.temperatura) << c.modelo << " " << c.nivel;
    EXPECT_EQ(r.extras.json(), c.extras) << c.modelo << " " << c.nivel;
    EXPECT_EQ(r.maxTokens, c.maxTokens) << c.modelo << " " << c.nivel;
  }
}

TEST(RaciocinioProvedor, GeminiThinkingConfig) {
  EXPECT_FALSE(raciocinioGemini("gemini-2.5-flash", "auto"));
  EXPECT_FALSE(raciocinioGemini("gemini-2.5-flash", ""));
  struct Caso {
    const char* modelo;
    const char* nivel;
    ojson esperado;
  } casos[] = {
      {"gemini-2.5-flash", "off", {{"thinkingBudget", 0}, {"includeThoughts", false}}},
      {"zuv-gemini-2.5-pro", "off", {{"thinkingBudget", 128}, {"includeThoughts", false}}},
      {"zuv-1", "minimal", {{"thinkingBudget", 128}, {"includeThoughts", true}}},
      {"gemini-2.5-flash", "minimal", {{"thinkingBudget", 512}, {"includeThoughts", true}}},
      {"gemini-2.5-pro", "xhigh", {{"thinkingBudget", 24576}, {"includeThoughts", true}}},
      {"gemini-2.5-pro", "max", {{"thinkingBudget", -1}, {"includeThoughts", true}}},
      {"Gemini-3-pro", "off", {{"thinkingLevel", "low"}, {"includeThoughts", false}}},
      {"gemini-3-flash", "medium", {{"thinkingLevel", "high"}, {"includeThoughts", true}}},
  };
  for (const auto& c : casos) {
    const auto r = raciocinioGemini(c.modelo, c.nivel);
    ASSERT_TRUE(r) << c.modelo;
    EXPECT_EQ(r->json(), c.esperado) << c.modelo << " " << c.nivel;
  }
}

TEST(RaciocinioProvedor, InstalledToolLevelsAndEfforts) {
  EXPECT_FALSE(niveisDoRuntimeOficial("codex", "gpt-5"));
  EXPECT_EQ(*niveisDoRuntimeOficial("claude", "claude-opus-4-6"),
            (std::vector<std::string>{"low", "medium", "high", "xhigh", "max"}));
  EXPECT_EQ(*niveisDoRuntimeOficial("claude", " Haiku "), std::vector<std::string>{"auto"});
  EXPECT_EQ(*niveisDoRuntimeOficial("claude", "claude-haiku-4-5"), std::vector<std::string>{"auto"});
  EXPECT_EQ(*niveisDoRuntimeOficial("gemini", "x"), std::vector<std::string>{"auto"});
  EXPECT_FALSE(_claudeSemEsforco("claude-3-5-haiku-latest")); // adaptive by the rules

  EXPECT_EQ(niveisDoCodex(ojson::parse(R"([{"reasoningEffort": " High "}, {"effort": "low"}, "high", {}, 3, "LOW"])")),
            (std::vector<std::string>{"high", "low", "3"}));
  EXPECT_TRUE(niveisDoCodex(ojson::object()).empty());

  struct Caso {
    const char* nivel;
    std::optional<std::string> cli;
    std::optional<std::string> codex;
  } casos[] = {
      {"auto", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt}, {"off", "low", "minimal"},
      {"minimal", "low", "minimal"},        {"low", "low", "low"},            {"medium", "medium", "medium"},
      {"high", "high", "high"},             {"xhigh", "xhigh", "xhigh"},      {"max", "max", "xhigh"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(esforcoClaudeCli(c.nivel), c.cli) << c.nivel;
    EXPECT_EQ(esforcoCodex(c.nivel), c.codex) << c.nivel;
  }
}

} // namespace
} // namespace zerezi::raciocinio_provedor
