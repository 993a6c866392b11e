#pragma once
// Cuts of terminal text counted in UTF-16 units, as the rest of the code
// counts text lengths. The text is valid UTF-8 (the pseudo-terminal's decoder
// made it so); a cut never splits a character, and a four-byte character
// counts two units.
#include <cstddef>
#include <string_view>

namespace zerezi::terminal_utf16 {

// Units of the character that starts with this byte.
inline std::size_t unidadesDoInicio(unsigned char c) { return c >= 0xF0 ? 2 : 1; }
// Bytes of the character that starts with this byte.
inline std::size_t bytesDoInicio(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}
inline bool continuacao(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t unidades(std::string_view texto);
// Bytes of the longest prefix of at most `n` units.
std::size_t bytesDoPrefixo(std::string_view texto, std::size_t n);
// Byte offset of the longest suffix of at most `n` units.
std::size_t inicioDoSufixo(std::string_view texto, std::size_t n);

} // namespace zerezi::terminal_utf16
