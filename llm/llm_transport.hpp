#pragma once
// The one interface through which every model provider is reached, and its
// implementations. Only the model lists live here for now.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

using CabecalhosDoProvedor = std::vector<std::pair<std::string, std::string>>;

class LlmTransport {
public:
  virtual ~LlmTransport() = default;
  // The model ids the provider offers, sorted, without empty ones. A status
  // above 399 fails with an LlmException carrying the provider's message.
  // The OpenAI-compatible list also replaces `profile.modelInfo` (in memory).
  virtual base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) = 0;
  static std::string humanError(int status, std::string_view body);
};

// Transports that take tool definitions.
class TransporteDeFerramentas : public LlmTransport {
public:
  virtual bool suportaFerramentas(const ProviderProfile& profile, const std::string& model) const;
};

// The maker's service domain; a host equal to it or under it is the house.
inline constexpr std::string_view kDominioDaCasa = "zerezi.ai";

class OpenAiCompat final : public TransporteDeFerramentas {
public:
  // `idAparelho` goes to the maker's service only.
  OpenAiCompat(std::string cliente, std::string versao, std::string idAparelho = {});

  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;
  bool suportaFerramentas(const ProviderProfile& profile, const std::string& model) const override;

  static bool ehServidorDaCasa(const ProviderProfile& profile);
  static std::string _url(const ProviderProfile& profile, std::string_view path);
  CabecalhosDoProvedor _headers(const std::string& key, const ProviderProfile& profile, bool sse = false) const;

  const std::string& cliente() const { return cliente_; }
  const std::string& versao() const { return versao_; }

private:
  std::string cliente_;
  std::string versao_;
  std::string idAparelho_;
};

class AnthropicTransport final : public TransporteDeFerramentas {
public:
  explicit AnthropicTransport(std::string versao);

  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;

  // An OAuth access token of an Anthropic account rather than an API key.
  static bool porConta(const std::string& key);
  CabecalhosDoProvedor _headers(const std::string& key, bool sse = false) const;

private:
  std::string versao_;
};

class GeminiTransport final : public TransporteDeFerramentas {
public:
  explicit GeminiTransport(std::string versao);

  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;

  static std::string _base(const ProviderProfile& profile);

private:
  std::string versao_;
};

// Installed coding-agent tools as engines. Their own model lists come with
// the official runtime; until then the profile keeps the models it has.
class RuntimeOficialTransport final : public LlmTransport {
public:
  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;
};

} // namespace zerezi
