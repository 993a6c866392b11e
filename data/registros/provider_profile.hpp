#pragma once
// One configured model provider, stored in the settings list `providers`.
// The API key is never part of it: it lives in the secret store under `id`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/valor_json.hpp"

namespace zerezi {

enum class ProviderKind { openai, anthropic, gemini };
enum class ProviderAccess { api, contaOficial };

// Stored by value name; logs show "ProviderKind.gemini".
std::string_view nomeDoValor(ProviderKind kind);
std::string_view nomeDoValor(ProviderAccess access);
std::string paraLog(ProviderKind kind);
std::string paraLog(ProviderAccess access);

// Unknown names fall back to `openai` and `api`.
ProviderKind kindFromString(std::string_view texto);
ProviderAccess providerAccessFromString(std::string_view texto);
std::int64_t limiteDeResumoRecomendado(const std::optional<std::string>& presetId);

class ProviderProfile {
public:
  explicit ProviderProfile(std::string id);

  // Raises ErroDeRegistro without `id` or for a wrongly typed key.
  static ProviderProfile fromJson(const nlohmann::ordered_json& objeto);
  static ProviderProfile fromJson(const nlohmann::json& objeto);
  // All 26 keys, unset ones as null.
  nlohmann::ordered_json toJson() const;
  // Deep copy through the JSON form.
  ProviderProfile copy() const;

  const std::string& id() const { return id_; }

  std::string name;
  ProviderKind kind = ProviderKind::openai;
  std::string baseUrl;
  std::string model;
  std::vector<std::string> models;
  std::optional<std::string> presetId; // "zerezi" is the maker's service
  std::optional<std::string> docsUrl;
  std::optional<std::string> keyUrl;
  std::optional<double> temperature;
  std::string systemPrompt;
  bool supportsVision = true;
  bool builtin = false;
  bool guestAccess = false;
  bool ziVidu = false; // JSON `zu_sync`: this profile signs the account sync
  bool supportsWeb = false;
  bool supportsImageGeneration = false;
  ValorJson modelInfo;
  std::optional<bool> autoResumo;
  std::optional<std::int64_t> resumoLimite;
  std::optional<std::vector<std::string>> modelosVisiveis;
  bool fallbackCoding = false;
  ProviderAccess access = ProviderAccess::api;
  std::string runtimeId;
  std::optional<std::int64_t> voltasFerramenta;
  std::optional<std::int64_t> minutosCicloFerramentas;

  bool usaContaOficial() const { return access == ProviderAccess::contaOficial; }
  std::vector<std::string> modelosParaMostrar() const;
  bool temFiltroDeModelos() const;
  std::int64_t limiteDeResumo() const;

  friend bool operator==(const ProviderProfile&, const ProviderProfile&) = default;

private:
  std::string id_;
};

} // namespace zerezi
