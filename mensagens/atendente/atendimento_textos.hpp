#pragma once
// The service desk's own small translation table and its label colours.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

// English for "en", Japanese for "ja"; any other language, and a text
// without an entry, keeps the Portuguese source.
std::string textoAtendimento(std::string_view texto, std::string_view idioma);

// The opaque colour (0xRRGGBB) of "#" and six hexadecimal digits, either
// case; none for any other value.
std::optional<std::uint32_t> corDeEtiqueta(std::string_view cor);

} // namespace zerezi
