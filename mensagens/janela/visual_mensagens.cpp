#include "mensagens/janela/visual_mensagens.hpp"

namespace zerezi::visual_mensagens {

std::uint32_t corDoContato(std::string_view id) {
  static constexpr std::uint32_t kPaleta[8] = {0x2563EB, 0x16A34A, 0xD97706, 0xDC2626,
                                               0x7C3AED, 0x0891B2, 0xDB2777, 0x4B5563};
  // FNV-1a: the same colour on every run and machine.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : id) h = (h ^ c) * 16777619u;
  return kPaleta[h % 8];
}

} // namespace zerezi::visual_mensagens
