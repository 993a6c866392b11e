#pragma once
// UTF-8 text helpers. Lengths and cuts count UTF-16 code units, as stored
// data and peers do. Ill-formed bytes count as the U+FFFD that would replace
// them, one per maximal ill-formed subsequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

std::size_t comprimentoUtf16(std::string_view texto);

// The longest prefix of at most `maximo` UTF-16 units; never ends inside a
// code point (a supplementary one counts 2) nor inside an ill-formed sequence.
std::string cortarUtf16(std::string_view texto, std::size_t maximo);

// The text without its last `unidades` UTF-16 units (the whole text or
// nothing past its length); a code point is dropped whole.
std::string semOsUltimosUtf16(std::string_view texto, std::size_t unidades);

// Valid UTF-8, each ill-formed subsequence replaced by U+FFFD.
std::string utf8Leniente(std::string_view texto);

// Whether utf8Leniente would give the text back unchanged, checked without
// copying it. A text holding U+FFFD itself may answer false.
bool utf8SemReparo(std::string_view texto);

// Lower case by Unicode rules, after utf8Leniente.
std::string minusculas(std::string_view texto);

// Without the leading and trailing white space JavaScript's trim removes:
// ASCII spaces, tabs and line breaks, NBSP, BOM, the Unicode space
// separators and U+2028/U+2029.
std::string aparar(std::string_view texto);
// The same, as a view into `texto`.
std::string_view apararVista(std::string_view texto);

// A failure's text for the person: one leading "Exception: " taken off.
std::string semPrefixoDeExcecao(std::string_view erro);

// Only A-Z change; everything else, multi-byte sequences included, is kept.
std::string minusculasAscii(std::string_view texto);

} // namespace base
