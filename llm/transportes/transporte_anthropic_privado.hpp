#pragma once
// The Anthropic request and the reading of its streamed answer, apart from
// the HTTP exchange (sources and tests only).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "llm/transportes/montador_de_chamadas.hpp"
#include "llm/transportes/transporte_chat.hpp"

namespace zerezi::transporte {

ojson corpoDoChatAnthropic(const std::vector<OutMessage>& messages, const std::string& model,
                           const ChatOptions& options, const PedidoDeChat& pedido);

class LeitorDoFluxoAnthropic {
public:
  explicit LeitorDoFluxoAnthropic(std::string provedor = {}) : provedor_(std::move(provedor)) {}

  // The events of one line. An "error" event raises LlmException.
  void linha(std::string_view linha, std::vector<LlmEvent>& eventos);
  // After "message_stop": nothing more is read.
  bool acabou() const { return acabou_; }
  // The tool calls with the thinking blocks of the answer, then "done".
  void terminar(std::vector<LlmEvent>& eventos);

private:
  std::string provedor_;
  MontadorDeChamadas montador_;
  std::map<std::int64_t, ojson> pensamentos_;
  std::optional<ojson> usage_;
  bool acabou_ = false;
};

} // namespace zerezi::transporte
