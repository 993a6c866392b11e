#pragma once
// What the application and the formula typesetter's process say to each
// other over one socket: a request is its header and the formula's bytes;
// an answer, in the order of the requests, is its header and an image
// (ARGB32 premultiplied, rows packed) or KaTeX's reason for refusing.
#include <cstdint>

namespace zerezi::formulas {

struct CabecalhoDoPedido {
  std::uint32_t emBloco = 0;
  std::uint32_t cor = 0; // 0xRRGGBB
  double tamanho = 16; // font size in device pixels
  std::uint32_t bytes = 0; // of the formula that follows
  std::uint32_t reserva = 0;
};

enum class TipoDeResposta : std::uint32_t { falha = 0, imagem = 1, recusa = 2 };

struct CabecalhoDaResposta {
  TipoDeResposta tipo = TipoDeResposta::falha;
  std::int32_t largura = 0;
  std::int32_t altura = 0;
  std::uint32_t bytes = 0; // of the image or the reason that follows
};

} // namespace zerezi::formulas
