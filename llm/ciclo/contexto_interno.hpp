#pragma once
// Private operating-context blocks: notes the loop and the engine hand to
// the model that must never reach the answer, and the test that tells them
// apart from what the person wrote.
#include <cstddef>
#include <string>
#include <string_view>

namespace zerezi {

inline constexpr std::string_view kMarcaDeContextoInterno = "zerezi_contexto_interno";

// The text (terminal controls removed, trimmed) wrapped as a block of the
// kind `tipo` (lower-cased; anything but a-z, 0-9, "_" and "-" becomes "_").
std::string blocoDeContextoInterno(std::string_view texto, std::string_view tipo);

// Whether a message text is such a block or one of the internal notes.
bool mensagemDeContextoInterno(std::string_view texto);

// One line of at most `limite` UTF-16 units followed by "…" when cut.
std::string resumirSaidaInterna(std::string_view texto, std::size_t limite = 480);

// The part of a model reply that may be shown, stored in public views or
// quoted: terminal controls removed, internal blocks and notes dropped, a
// truncation notice emptied and a trailing piece of a marker held back.
std::string textoPublicoDoModelo(std::string_view texto);

} // namespace zerezi
