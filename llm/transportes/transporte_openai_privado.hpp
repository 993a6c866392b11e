#pragma once
// The OpenAI-compatible request and the reading of its streamed answer,
// apart from the HTTP exchange (sources and tests only).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "llm/transportes/montador_de_chamadas.hpp"
#include "llm/transportes/transporte_chat.hpp"

namespace zerezi::transporte {

// The request body of one chat exchange.
ojson corpoDoChatOpenAi(const std::vector<OutMessage>& messages, const std::string& model, const ChatOptions& options,
                        const ProviderProfile& profile, const PedidoDeChat& pedido);

// The base headers with "Accept" for the stream, then the per-request ones.
CabecalhosDoProvedor cabecalhosDoChatOpenAi(const OpenAiCompat& transporte, const std::string& apiKey,
                                            const ChatOptions& options, const ProviderProfile& profile);

// What the usual chunk's reader takes from one choice.
struct ChamadaDoPedaco {
  std::optional<std::int64_t> indice;
  std::optional<std::string> id, nome, argumentos;
};
struct EscolhaDoPedaco {
  std::optional<std::int64_t> indice;
  std::optional<std::string> conteudo;
  std::optional<std::string> fim;
  std::vector<ChamadaDoPedaco> chamadas;
};

// Reads the answer line by line; only tool-call fragments are kept.
class LeitorDoFluxoOpenAi {
public:
  // `provedor` names the provider in failure texts (empty for the house).
  explicit LeitorDoFluxoOpenAi(std::string provedor = {}) : provedor_(std::move(provedor)) {}

  // The events of one line. An "error" entry raises LlmException.
  void linha(std::string_view linha, std::vector<LlmEvent>& eventos);
  // After "[DONE]": nothing more is read.
  bool acabou() const { return acabou_; }
  // The assembled tool calls, then "done".
  void terminar(std::vector<LlmEvent>& eventos);

private:
  void escolha(const ojson& chunk, const ojson& c, std::vector<LlmEvent>& eventos);
  // The usual chunk read without a JSON tree; false leaves the line, untouched,
  // to the full parse.
  bool pedacoComum(std::string_view dado, std::vector<LlmEvent>& eventos);
  // One tool-call fragment, and the progress of a file being written.
  void pedacoDeChamada(std::int64_t indice, const FragmentoDeChamada& f, std::vector<LlmEvent>& eventos);

  std::string provedor_;
  MontadorDeChamadas montador_;
  std::map<std::int64_t, std::int64_t> linhasRelatadas_;
  std::vector<EscolhaDoPedaco> escolhasDoPedaco_;
  std::optional<ojson> usage_;
  std::string motivoDoFim_;
  bool acabou_ = false;
};

} // namespace zerezi::transporte
