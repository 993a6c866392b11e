#include "app/presets/presets.hpp"

#include <array>

namespace zerezi {
namespace {

using K = ProviderKind;
using A = ProviderAccess;
using std::string_view_literals::operator""sv;

constexpr std::array kAuto = {"auto"sv};
constexpr std::array kModelosClaude = {"sonnet"sv, "opus"sv, "fable"sv, "haiku"sv};
constexpr std::array kModelosGemini = {"auto"sv, "zuv"sv, "flash"sv, "flash-lite"sv};
constexpr std::array kModelosCopilot = {
    "auto"sv,           "claude-sonnet-5.5"sv, "claude-fable-5.1"sv, "claude-opus-5.5"sv, "claude-haiku-5.5"sv,
    "gpt-6.1-sol"sv,    "gpt-6-astra"sv,       "gpt-6-sol"sv,        "gpt-6-luna"sv,      "gemini-4-argon"sv,
    "gemini-3.8-flash"sv, "mai-code-1.1-flash"sv, "grok-4.7"sv,      "kimi-k3"sv,
};

constexpr std::optional<std::string_view> kSemChave = std::nullopt;

constexpr Preset kPresets[] = {
    {"conta-codex", "OpenAI Codex (minha conta)", K::openai, "runtime://codex", "auto", kSemChave,
     "Usa a assinatura conectada no cliente oficial Codex.", false, A::contaOficial, "codex", kAuto},
    {"conta-claude", "Claude (minha conta)", K::anthropic, "runtime://claude", "sonnet", kSemChave,
     "Usa a assinatura conectada no cliente oficial Claude Code.", false, A::contaOficial, "claude", kModelosClaude},
    {"conta-gemini", "Google Gemini (minha conta)", K::gemini, "runtime://gemini", "auto", kSemChave,
     "Usa a conta Google conectada no Gemini CLI oficial.", false, A::contaOficial, "gemini", kModelosGemini},
    {"conta-copilot", "GitHub Copilot (minha conta)", K::openai, "runtime://copilot", "auto", kSemChave,
     "Usa a assinatura da conta autenticada no GitHub Copilot CLI.", false, A::contaOficial, "copilot",
     kModelosCopilot},
    {"conta-qwen", "Qwen Alibaba (minha conta)", K::openai, "runtime://qwen", "auto", kSemChave,
     "Usa o Coding Plan ou a chave da Alibaba configurados no Qwen Code oficial.", false, A::contaOficial, "qwen",
     kAuto},
    {"conta-zai", "Z.ai (minha conta)", K::openai, "runtime://qwen-zai", "auto", kSemChave,
     "Usa a conta Z.ai configurada como provedor oficial de terceiros no Qwen Code.", false, A::contaOficial,
     "qwen-zai", kAuto},
    {"conta-deepseek", "DeepSeek (minha conta)", K::openai, "runtime://qwen-deepseek", "auto", kSemChave,
     "Usa a conta DeepSeek configurada como provedor oficial de terceiros no Qwen Code.", false, A::contaOficial,
     "qwen-deepseek", kAuto},
    {"conta-muse", "Muse Code (minha conta)", K::openai, "runtime://muse", "auto", kSemChave,
     "Usa a conta Meta conectada no cliente oficial Muse Code.", false, A::contaOficial, "muse", kAuto},

    {"zerezi", "Zerezi (Tamsel)", K::openai, "https://api.zerezi.ai/v1", "Zerezi", "https://zerezi.ai/conta/chaves",
     "Provedor sugerido. Crie a conta e use sua chave pessoal.", true, A::api, "", {}},
    {"openai", "OpenAI", K::openai, "https://api.openai.com/v1", "gpt-4o-mini",
     "https://platform.openai.com/api-keys", "", false, A::api, "", {}},
    {"anthropic", "Anthropic (Claude)", K::anthropic, "https://api.anthropic.com/v1", "claude-sonnet-4-5",
     "https://console.anthropic.com/settings/keys", "", false, A::api, "", {}},
    {"zai", "Z.ai (GLM)", K::openai, "https://api.z.ai/api/paas/v4", "glm-4.6",
     "https://z.ai/manage-apikey/apikey-list", "Compatível com OpenAI.", false, A::api, "", {}},
    {"muse", "Muse Code (Meta)", K::openai, "https://api.llama.com/v1", "muse-code",
     "https://llama.developer.meta.com/api-keys",
     "Use sua própria chave da Meta Model API, criada em llama.developer.meta.com. O uso é cobrado na sua conta.",
     false, A::api, "", {}},
    {"gemini", "Google Gemini", K::gemini, "https://generativelanguage.googleapis.com/v1beta", "gemini-2.0-flash",
     "https://aistudio.google.com/app/apikey", "", false, A::api, "", {}},
    {"deepseek", "DeepSeek", K::openai, "https://api.deepseek.com/v1", "deepseek-chat",
     "https://platform.deepseek.com/api_keys", "", false, A::api, "", {}},
    {"groq", "Groq", K::openai, "https://api.groq.com/openai/v1", "llama-3.3-70b-versatile",
     "https://console.groq.com/keys", "", false, A::api, "", {}},
    {"openrouter", "OpenRouter", K::openai, "https://openrouter.ai/api/v1", "openrouter/auto",
     "https://openrouter.ai/keys", "", false, A::api, "", {}},
    {"xai", "xAI (Grok)", K::openai, "https://api.x.ai/v1", "grok-2-latest", "https://console.x.ai", "", false,
     A::api, "", {}},
    {"mistral", "Mistral", K::openai, "https://api.mistral.ai/v1", "mistral-large-latest",
     "https://console.mistral.ai/api-keys", "", false, A::api, "", {}},

    {"ollama", "Ollama", K::openai, "http://127.0.0.1:11434/v1", "", kSemChave,
     "Modelos do Ollama rodando neste computador.", false, A::api, "", {}},
    {"lmstudio", "LM Studio", K::openai, "http://127.0.0.1:1234/v1", "", kSemChave,
     "Servidor local compatível com OpenAI do LM Studio.", false, A::api, "", {}},
    {"llamacpp", "llama.cpp", K::openai, "http://127.0.0.1:8080/v1", "", kSemChave,
     "Servidor local do llama.cpp em modo OpenAI.", false, A::api, "", {}},
    {"custom", "Personalizado (compatível com OpenAI)", K::openai, "", "", kSemChave,
     "Qualquer endpoint /v1/chat/completions.", false, A::api, "", {}},
};

} // namespace

ProviderProfile Preset::toProfile(std::string novoId) const {
  ProviderProfile p(std::move(novoId));
  p.name = std::string(nome);
  p.kind = kind;
  p.baseUrl = std::string(baseUrl);
  p.model = std::string(model);
  p.models.assign(models.begin(), models.end());
  if (keyUrl) p.keyUrl = std::string(*keyUrl);
  p.access = access;
  p.runtimeId = std::string(runtimeId);
  p.presetId = std::string(id);
  p.systemPrompt.clear();
  p.supportsVision = true;
  p.builtin = false;
  p.guestAccess = false;
  p.ziVidu = false;
  p.modelInfo = ValorJson();
  // Only the maker's service offers these.
  bool daCasa = id == "zerezi";
  p.supportsWeb = daCasa;
  p.supportsImageGeneration = daCasa;
  p.fallbackCoding = daCasa;
  return p;
}

namespace presets {

std::span<const Preset> todos() { return kPresets; }

const Preset* presetById(std::string_view id) {
  for (const auto& p : kPresets)
    if (p.id == id) return &p;
  return nullptr;
}

} // namespace presets

} // namespace zerezi
