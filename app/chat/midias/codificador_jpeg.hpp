#pragma once
// JPEG encoding with a chosen chroma resolution, which gdk-pixbuf's saver
// does not offer.
#include <cstdint>
#include <vector>

namespace zerezi::imagem_compacta {

enum class Croma { cheia /* 4:4:4 */, metade /* 4:2:0 */ };

// Packed 8-bit RGB rows of `passo` bytes each; no metadata is written.
// Raises std::runtime_error when the encoder fails.
std::vector<std::uint8_t> codificarJpeg(const std::uint8_t* pixels, int largura, int altura, int passo,
                                        int qualidade, Croma croma);

} // namespace zerezi::imagem_compacta
