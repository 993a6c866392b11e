#pragma once
// One reasoning level ("auto", "off", "minimal", "low", "medium", "high",
// "xhigh", "max"; empty reads as "auto") in each provider's wire format,
// and the levels the installed coding tools offer. Pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/valor_json.hpp"

namespace zerezi::raciocinio_provedor {

enum class FamiliaClaude {
  orcamento,    // thinking on with a token budget
  adaptativo46, // adaptive thinking whose effort stops at "high"
  adaptativo,   // adaptive with summarised display; also any unknown id
};

// "FamiliaClaude." + the value's name.
std::string paraTexto(FamiliaClaude familia);

// The body fields to merge into an OpenAI-compatible request (an object,
// possibly empty). `niveis`: the model's declared levels, lower-case.
ValorJson raciocinioOpenAi(const std::vector<std::string>& niveis, std::string_view baseUrl, bool casa,
                           std::string_view nivel);

struct RaciocinioAnthropic {
  bool temperatura = true; // whether a temperature may be sent
  ValorJson extras;        // "thinking" and/or "output_config"
  std::int64_t maxTokens = 8192;
};
RaciocinioAnthropic raciocinioAnthropic(std::string_view modelo, std::string_view nivel);

// The "thinkingConfig" object, none for "auto".
std::optional<ValorJson> raciocinioGemini(std::string_view modelo, std::string_view nivel);

FamiliaClaude familiaClaude(std::string_view modelo);
bool _pensamentoSempreLigado(std::string_view modelo);
bool _claudeSemEsforco(std::string_view modelo);

// None for the tool whose levels come from its own model list.
std::optional<std::vector<std::string>> niveisDoRuntimeOficial(std::string_view ferramenta, std::string_view modelo);
// The distinct efforts of one entry's reasoning-effort list, first seen first.
std::vector<std::string> niveisDoCodex(const nlohmann::ordered_json& lista);

std::optional<std::string> esforcoClaudeCli(std::string_view nivel);
std::optional<std::string> esforcoCodex(std::string_view nivel);

} // namespace zerezi::raciocinio_provedor
