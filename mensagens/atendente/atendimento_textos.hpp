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

// The text for a failed desk request, by the HTTP status (none when the
// request never got one) and the service's error type.
std::string textoErroAtendimento(std::optional<int> status, std::string_view tipo, std::string_view idioma);

// The opaque colour (0xFFRRGGBB) of "#" and six hexadecimal digits, either
// case; none for any other value.
std::optional<std::uint32_t> corDeEtiqueta(std::string_view cor);

} // namespace zerezi
