// A provider's streamed answer read as the transports read it: the body cut
// into lines, each line to the provider's reader until it saw its own end,
// then what the reader kept. The first byte picks the provider, the second
// where the body is cut into chunks. A failure the reader raises for the
// person (LlmException) is an answer; anything else escaping is a fault.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "llm/transportes/transporte_anthropic_privado.hpp"
#include "llm/transportes/transporte_gemini_privado.hpp"
#include "llm/transportes/transporte_openai_privado.hpp"
#include "rede/llm_exception.hpp"

namespace {

using namespace zerezi;
using namespace zerezi::transporte;

template <typename Leitor>
void lerCorpo(std::string_view corpo, std::size_t passo) {
  Leitor leitor("fuzz");
  DivisorDeLinhas divisor;
  std::vector<LlmEvent> eventos;
  try {
    auto porLinha = [&](std::string_view l) {
      if (!leitor.acabou()) leitor.linha(l, eventos);
    };
    for (std::size_t i = 0; i < corpo.size() && !leitor.acabou(); i += passo)
      divisor.alimentar(corpo.substr(i, passo), porLinha);
    if (!leitor.acabou()) divisor.terminar(porLinha);
    leitor.terminar(eventos);
  } catch (const LlmException&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 2) return 0;
  const std::string_view corpo(reinterpret_cast<const char*>(dados) + 2, n - 2);
  const std::size_t passo = dados[1] % 64 + 1;
  switch (dados[0] % 3) {
    case 0: lerCorpo<LeitorDoFluxoOpenAi>(corpo, passo); break;
    case 1: lerCorpo<LeitorDoFluxoAnthropic>(corpo, passo); break;
    default: lerCorpo<LeitorDoFluxoGemini>(corpo, passo); break;
  }
  return 0;
}
