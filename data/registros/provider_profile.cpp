#include "data/registros/provider_profile.hpp"

#include <algorithm>

#include "data/registros/leitura_json_private.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {
namespace {

using leitura::Json;

std::optional<std::vector<std::string>> listaDeTextos(const Json& o, std::string_view chave) {
  const Json* v = leitura::valorDe(o, chave);
  if (!v) return std::nullopt;
  if (!v->is_array()) throw ErroDeRegistro("'" + std::string(chave) + "' não é uma lista");
  std::vector<std::string> r;
  r.reserve(v->size());
  for (const auto& e : *v) r.push_back(leitura::formaDeTexto(e));
  return r;
}

template <typename T>
Json ouNulo(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

} // namespace

std::string_view nomeDoValor(ProviderKind kind) {
  switch (kind) {
  case ProviderKind::anthropic: return "anthropic";
  case ProviderKind::gemini: return "gemini";
  case ProviderKind::openai: break;
  }
  return "openai";
}

std::string_view nomeDoValor(ProviderAccess access) {
  return access == ProviderAccess::contaOficial ? "contaOficial" : "api";
}

std::string paraLog(ProviderKind kind) { return "ProviderKind." + std::string(nomeDoValor(kind)); }
std::string paraLog(ProviderAccess access) { return "ProviderAccess." + std::string(nomeDoValor(access)); }

ProviderKind kindFromString(std::string_view texto) {
  if (texto == "anthropic") return ProviderKind::anthropic;
  if (texto == "gemini") return ProviderKind::gemini;
  return ProviderKind::openai;
}

ProviderAccess providerAccessFromString(std::string_view texto) {
  return texto == "contaOficial" ? ProviderAccess::contaOficial : ProviderAccess::api;
}

std::int64_t limiteDeResumoRecomendado(const std::optional<std::string>& presetId) {
  if (!presetId) return 12000;
  const std::string& p = *presetId;
  if (p == "openai" || p == "anthropic" || p == "zerezi" || p == "gemini") return 24000;
  if (p == "groq" || p == "deepseek" || p == "mistral" || p == "xai" || p == "openrouter") return 16000;
  if (p == "ollama" || p == "lmstudio" || p == "zerezi-local") return 8000;
  return 12000;
}

ProviderProfile::ProviderProfile(std::string id) : id_(std::move(id)) {}

ProviderProfile ProviderProfile::fromJson(const nlohmann::json& objeto) {
  return fromJson(nlohmann::ordered_json(objeto));
}

ProviderProfile ProviderProfile::fromJson(const nlohmann::ordered_json& o) {
  if (!o.is_object()) throw ErroDeRegistro("perfil de provedor não é um objeto");
  auto id = leitura::texto(o, "id");
  if (!id) throw ErroDeRegistro("perfil de provedor sem id");

  ProviderProfile p(*id);
  p.name = leitura::texto(o, "name").value_or("");
  p.kind = kindFromString(leitura::texto(o, "kind").value_or("openai"));
  p.baseUrl = leitura::texto(o, "base_url").value_or("");
  p.model = leitura::texto(o, "model").value_or("");
  p.models = listaDeTextos(o, "models").value_or(std::vector<std::string>{});
  p.presetId = leitura::texto(o, "preset_id");
  p.docsUrl = leitura::texto(o, "docs_url");
  p.keyUrl = leitura::texto(o, "key_url");
  p.temperature = leitura::numeroReal(o, "temperature");
  p.systemPrompt = leitura::texto(o, "system_prompt").value_or("");
  p.supportsVision = leitura::booleano(o, "supports_vision").value_or(true);
  p.builtin = leitura::booleano(o, "builtin").value_or(false);
  p.guestAccess = leitura::booleano(o, "guest_access").value_or(false);
  p.ziVidu = leitura::booleano(o, "zu_sync").value_or(false);
  const bool daCasa = p.presetId == "zerezi";
  p.supportsWeb = leitura::booleano(o, "supports_web").value_or(daCasa);
  p.supportsImageGeneration = leitura::booleano(o, "supports_image_generation").value_or(daCasa);
  if (const Json* info = leitura::valorDe(o, "model_info")) {
    if (!info->is_object()) throw ErroDeRegistro("'model_info' não é um objeto");
    p.modelInfo = ValorJson(*info);
  }
  p.autoResumo = leitura::booleano(o, "auto_resumo");
  p.resumoLimite = leitura::numeroInteiro(o, "resumo_limite");
  p.modelosVisiveis = listaDeTextos(o, "modelos_visiveis");
  p.fallbackCoding = leitura::booleano(o, "fallback_coding").value_or(daCasa);
  p.access = providerAccessFromString(leitura::formaDeTexto(o, "access").value_or("api"));
  p.runtimeId = leitura::formaDeTexto(o, "runtime_id").value_or("");
  p.voltasFerramenta = leitura::numeroInteiro(o, "voltas_ferramenta");
  p.minutosCicloFerramentas = leitura::numeroInteiro(o, "minutos_ciclo_ferramentas");
  return p;
}

nlohmann::ordered_json ProviderProfile::toJson() const {
  return Json{
      {"id", id_},
      {"name", name},
      {"kind", nomeDoValor(kind)},
      {"base_url", baseUrl},
      {"model", model},
      {"models", models},
      {"preset_id", ouNulo(presetId)},
      {"docs_url", ouNulo(docsUrl)},
      {"key_url", ouNulo(keyUrl)},
      {"temperature", ouNulo(temperature)},
      {"system_prompt", systemPrompt},
      {"supports_vision", supportsVision},
      {"builtin", builtin},
      {"guest_access", guestAccess},
      {"zu_sync", ziVidu},
      {"supports_web", supportsWeb},
      {"supports_image_generation", supportsImageGeneration},
      {"model_info", modelInfo.json()},
      {"auto_resumo", ouNulo(autoResumo)},
      {"resumo_limite", ouNulo(resumoLimite)},
      {"modelos_visiveis", ouNulo(modelosVisiveis)},
      {"fallback_coding", fallbackCoding},
      {"access", nomeDoValor(access)},
      {"runtime_id", runtimeId},
      {"voltas_ferramenta", ouNulo(voltasFerramenta)},
      {"minutos_ciclo_ferramentas", ouNulo(minutosCicloFerramentas)},
  };
}

ProviderProfile ProviderProfile::copy() const {
  return fromJson(Json::parse(leitura::codificar(toJson())));
}

std::vector<std::string> ProviderProfile::modelosParaMostrar() const {
  if (!modelosVisiveis || modelosVisiveis->empty()) return models;
  std::vector<std::string> r;
  for (const auto& m : models) {
    if (std::find(modelosVisiveis->begin(), modelosVisiveis->end(), m) != modelosVisiveis->end()) r.push_back(m);
  }
  return r.empty() ? models : r;
}

bool ProviderProfile::temFiltroDeModelos() const { return modelosParaMostrar().size() < models.size(); }

std::int64_t ProviderProfile::limiteDeResumo() const {
  return resumoLimite ? *resumoLimite : limiteDeResumoRecomendado(presetId);
}

} // namespace zerezi
