// What the phone bridge reads off a phone or the relay: bytes cut into lines
// by the bridge's own reader, one JSON object a line, and the invite a phone
// scans. No line passes the bound; a line read and written again reads back
// the same; an invite accepted and written again is accepted the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_linhas.hpp"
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
  if (n < 2) return 0;
  // The first byte sets the bound, the second how the bytes arrive: reads
  // cut anywhere, a character's bytes split among them.
  const std::size_t limite = 1 + dados[0] % 64 * 64;
  const std::size_t pedaco = 1 + dados[1] % 17;
  const std::string_view texto(reinterpret_cast<const char*>(dados) + 2, n - 2);
  LeitorDeLinhas leitor;
  for (std::size_t i = 0; i < texto.size(); i += pedaco) {
    const LinhasLidas lidas = lerLinhas(leitor, texto.substr(i, pedaco), limite);
    for (const auto& l : lidas.linhas) {
      if (l.empty() || l.find('\n') != std::string::npos || caracteresDaLinha(l) > limite) std::abort();
      linha(l);
    }
    if (lidas.excedeu) break;
    if (caracteresDaLinha(leitor.buffer) > limite) std::abort();
  }
  return 0;
}
