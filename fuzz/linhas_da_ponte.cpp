// What the phone bridge reads off a phone or the relay: one JSON object a
// line, and the invite a phone scans. A line read and written again reads
// back the same; an invite accepted and written again is accepted the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_protocolo.hpp"

namespace {

using namespace zerezi;

void linha(std::string_view l) {
  if (auto j = PonteProtocolo::lerLinha(l)) {
    const auto outra = PonteProtocolo::lerLinha(PonteProtocolo::escreverLinha(*j));
    if (!outra || *outra != *j) std::abort();
  }
  (void)PonteProtocolo::enderecoPrivado(l);
  (void)PonteProtocolo::marcaDoPc(l);
  if (!ConviteDaPonte::pareceConvite(l)) return;
  try {
    const ConviteDaPonte c = ConviteDaPonte::ler(l, 0);
    const ConviteDaPonte d = ConviteDaPonte::ler(c.paraQr(), 0);
    if (d.pc != c.pc || d.n != c.n || d.k != c.k || d.s != c.s || d.e != c.e || d.x != c.x) std::abort();
  } catch (const ConviteInvalido&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::string_view texto(reinterpret_cast<const char*>(dados), n);
  for (std::size_t i = 0; i <= texto.size();) {
    std::size_t fim = texto.find('\n', i);
    if (fim == std::string_view::npos) fim = texto.size();
    linha(texto.substr(i, fim - i));
    i = fim + 1;
  }
  return 0;
}
