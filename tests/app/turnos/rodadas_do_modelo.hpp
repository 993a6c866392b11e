#pragma once
// Model answers in each provider's own wire format, for turns that run
// against the fake provider: a round of tool calls, and a closing text.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/provedor_de_ia.hpp"

namespace teste {

// One model answer asking for these calls, in the provider's own wire format.
struct ChamadaDoModelo {
  std::string id, nome;
  nlohmann::json args;
};

inline fakes::RoteiroDaResposta rodadaOpenAi(const std::vector<ChamadaDoModelo>& chamadas) {
  nlohmann::json calls = nlohmann::json::array();
  int i = 0;
  for (const auto& c : chamadas)
    calls.push_back({{"index", i++},
                     {"id", c.id},
                     {"type", "function"},
                     {"function", {{"name", c.nome}, {"arguments", c.args.dump()}}}});
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
      {nlohmann::json{{"choices", {{{"index", 0}, {"delta", {{"tool_calls", calls}}}}}}}.dump(),
       nlohmann::json{{"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "tool_calls"}}}}}.dump()}));
}

inline fakes::RoteiroDaResposta rodadaAnthropic(const std::vector<ChamadaDoModelo>& chamadas) {
  std::vector<std::string> ev{R"({"type":"message_start","message":{"usage":{"input_tokens":3}}})"};
  int i = 0;
  for (const auto& c : chamadas) {
    ev.push_back(nlohmann::json{{"type", "content_block_start"},
                      {"index", i},
                      {"content_block", {{"type", "tool_use"}, {"id", c.id}, {"name", c.nome}, {"input", nlohmann::json::object()}}}}
                     .dump());
    ev.push_back(nlohmann::json{{"type", "content_block_delta"},
                      {"index", i},
                      {"delta", {{"type", "input_json_delta"}, {"partial_json", c.args.dump()}}}}
                     .dump());
    ev.push_back(nlohmann::json{{"type", "content_block_stop"}, {"index", i}}.dump());
    ++i;
  }
  ev.push_back(R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":2}})");
  ev.push_back(R"({"type":"message_stop"})");
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseAnthropic(ev));
}

inline fakes::RoteiroDaResposta rodadaGemini(const std::vector<ChamadaDoModelo>& chamadas) {
  nlohmann::json partes = nlohmann::json::array();
  for (const auto& c : chamadas) partes.push_back({{"functionCall", {{"name", c.nome}, {"args", c.args}}}});
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseGemini(
      {nlohmann::json{{"candidates", {{{"content", {{"parts", partes}}}, {"finishReason", "STOP"}}}}}.dump()}));
}

inline fakes::RoteiroDaResposta finalOpenAiCom(const std::string& texto) {
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
      {fakes::formato::deltaOpenAi(texto),
       nlohmann::json{{"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}}.dump()}));
}

inline fakes::RoteiroDaResposta finalOpenAi() { return finalOpenAiCom("Pronto."); }

inline fakes::RoteiroDaResposta finalAnthropic() {
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseAnthropic(
      {R"({"type":"message_start","message":{"usage":{"input_tokens":3}}})",
       R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})",
       R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Pronto."}})",
       R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":2}})",
       R"({"type":"message_stop"})"}));
}

inline fakes::RoteiroDaResposta finalGemini() {
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseGemini(
      {R"({"candidates":[{"content":{"parts":[{"text":"Pronto."}]},"finishReason":"STOP"}]})"}));
}

} // namespace teste
