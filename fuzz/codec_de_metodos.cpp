// The engine's method codec reading bytes from the other side of a channel:
// a value, a call or an answer. Whatever decodes encodes again to bytes that
// decode to the same value.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "motor/codec.hpp"

namespace {

void mesmaVolta(const motor::Valor& v) {
  const motor::Bytes uma = motor::codec::codificar(v);
  const motor::Bytes outra = motor::codec::codificar(motor::codec::decodificar(uma));
  if (uma != outra) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::span<const std::uint8_t> bytes(dados, n);
  try {
    mesmaVolta(motor::codec::decodificar(bytes));
  } catch (const motor::ErroDeCodec&) {
  }
  try {
    const motor::ChamadaDeMetodo c = motor::codec::decodificarChamada(bytes);
    const motor::ChamadaDeMetodo volta = motor::codec::decodificarChamada(motor::codec::codificarChamada(c));
    if (volta.metodo != c.metodo) std::abort();
    mesmaVolta(c.argumento);
  } catch (const motor::ErroDeCodec&) {
  }
  try {
    const motor::Resposta r = motor::codec::decodificarResposta(bytes);
    if (motor::codec::decodificarResposta(motor::codec::codificarResposta(r)).tipo != r.tipo) std::abort();
  } catch (const motor::ErroDeCodec&) {
  }
  return 0;
}
