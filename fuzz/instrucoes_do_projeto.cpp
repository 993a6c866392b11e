// An instruction file of a project (ZEREZI.md, AGENTS.md and the files other
// assistants leave), which whoever wrote the project controls, on its way to
// the system prompt: made valid UTF-8, its secrets masked, trimmed and held
// to its share. What comes out is valid UTF-8, within the share, and masking
// it again changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/texto.hpp"
#include "core/segredos/redator_de_segredos.hpp"

namespace {

constexpr std::size_t kMaiorTexto = 16000;

// NUL is as valid here as in the file: GLib's check would refuse it.
bool utf8(const std::string& s) { return base::utf8Leniente(s) == s; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  using namespace zerezi;
  const std::string_view bruto(reinterpret_cast<const char*>(dados), n);
  const std::string redigido = RedatorDeSegredos::redigir(base::utf8Leniente(bruto));
  if (!utf8(redigido)) std::abort();
  if (RedatorDeSegredos::redigir(redigido) != redigido) std::abort();
  const std::string texto = base::aparar(redigido);
  if (base::comprimentoUtf16(texto) > kMaiorTexto) {
    const std::string cortado = base::cortarUtf16(texto, kMaiorTexto);
    if (!utf8(cortado) || base::comprimentoUtf16(cortado) > kMaiorTexto) std::abort();
  }
  return 0;
}
