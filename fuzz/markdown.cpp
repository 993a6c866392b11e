// A model's answer as it streams in: the settled pieces and the moving tail,
// then each piece parsed into what the message view draws. The first byte
// sets the size of each delta. Pieces and tail always make the text again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/texto.hpp"
#include "core/markdown/documento_markdown.hpp"
#include "core/markdown/texto_assentado.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n == 0) return 0;
  const std::string_view texto(reinterpret_cast<const char*>(dados) + 1, n - 1);
  const std::size_t passo = dados[0] % 64 + 1;

  zerezi::TextoAssentadoDaResposta assentado;
  for (std::size_t visto = 0; visto < texto.size();) {
    visto = std::min(texto.size(), visto + passo);
    assentado.atualizar(texto.substr(0, visto), true, true);
  }
  assentado.atualizar(texto, false);
  std::string junto;
  for (const auto& p : assentado.pedacos()) junto += p;
  if (junto.size() != assentado.bytesAssentados() || junto + assentado.cauda() != texto) std::abort();

  const std::size_t fronteira = zerezi::fronteiraDoTextoAssentado(texto);
  if (fronteira > base::comprimentoUtf16(texto)) std::abort();
  if (zerezi::avancarUtf16(texto, 0, fronteira) > texto.size()) std::abort();

  for (const auto& p : assentado.pedacos()) zerezi::markdown::analisar(p);
  zerezi::markdown::analisar(assentado.cauda());
  zerezi::markdown::analisar(texto);
  return 0;
}
