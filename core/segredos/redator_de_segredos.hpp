#pragma once
// Secrets out of texts before they leave the computer or are stored: key and
// certificate blocks, HTTP credentials, known token forms, JWTs, secret-named
// values in code and configuration, and passwords in URLs all become one
// fixed marker. No state, no settings.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "llm/transportes/llm_transport.hpp"

// OpenAI, GitHub, AWS, Google, Slack and GitLab tokens and JWTs. A macro so
// patterns join it at compile time.
#define ZEREZI_TOKENS_CONHECIDOS                                                                          \
  "sk-[A-Za-z0-9_-]{16,}|gh[pousr]_[A-Za-z0-9_]{16,}|github_pat_[A-Za-z0-9_]{16,}|AKIA[A-Z0-9]{16}|"     \
  "AIza[A-Za-z0-9_-]{30,}|xox[abprs]-[A-Za-z0-9-]{10,}|glpat-[A-Za-z0-9_-]{16,}|"                         \
  "eyJ[A-Za-z0-9_-]{8,}\\.eyJ[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}"

namespace zerezi {

class RedatorDeSegredos {
public:
  static constexpr const char* kMarcador = "[SEGREDO REDIGIDO PELO ZEREZI]";
  // The published token forms as whole words, case-sensitive; shared with
  // the rule texts of found agents.
  static constexpr const char* kTokensConhecidos = "\\b(?:" ZEREZI_TOKENS_CONHECIDOS ")\\b";

  static std::string redigir(std::string_view texto);
  // Copies whose texts, tool arguments and tool results carry no secret;
  // media of results are dropped (a model never gets them). The input stays.
  static std::vector<OutMessage> mensagens(const std::vector<OutMessage>& lista);
  // Every text of the value through redigir; keys in their text form.
  static nlohmann::ordered_json redigirValor(const nlohmann::ordered_json& valor);

  // redigir, then e-mail addresses, phone-like digit runs and the user's
  // name in home folders.
  static std::string sanitizarDiagnostico(std::string_view texto);
  static nlohmann::ordered_json jsonSeguro(const nlohmann::ordered_json& valor);
  // jsonSeguro's JSON text, indented by two; a text that is only a calendar
  // day ("2026-12-19") stays as it is.
  static std::string codificarDiagnostico(const nlohmann::ordered_json& mapa);
};

} // namespace zerezi
