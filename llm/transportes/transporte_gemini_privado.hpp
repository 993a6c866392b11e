#pragma once
// The Gemini request and the reading of its streamed answer, apart from the
// HTTP exchange (sources and tests only).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "llm/transportes/transporte_chat.hpp"

namespace zerezi::transporte {

// The address of one streamed exchange with `model`.
std::string enderecoDoChatGemini(const ProviderProfile& profile, std::string_view model);

ojson corpoDoChatGemini(const std::vector<OutMessage>& messages, const std::string& model, const ChatOptions& options,
                        const PedidoDeChat& pedido);

class LeitorDoFluxoGemini {
public:
  explicit LeitorDoFluxoGemini(std::string provedor = {}) : provedor_(std::move(provedor)) {}

  // The events of one line. An "error" entry raises LlmException. Reading
  // goes on to the end of the body, "[DONE]" or not.
  void linha(std::string_view linha, std::vector<LlmEvent>& eventos);
  // The function calls of the answer, then "done".
  void terminar(std::vector<LlmEvent>& eventos);
  bool acabou() const { return false; } // Gemini has no end marker: the body ends

private:
  std::string provedor_;
  std::vector<PedidoFerramenta> pedidos_;
  std::optional<ojson> usage_;
};

} // namespace zerezi::transporte
