#pragma once
// Private operating-context blocks: notes the loop and the engine hand to
// the model that must never reach the answer, and the test that tells them
// apart from what the person wrote.
#include <cstddef>
#include <string>
#include <string_view>

namespace zerezi {

inline constexpr std::string_view kMarcaDeContextoInterno = "zerezi_contexto_interno";

// The text (terminal controls removed, trimmed, a marker inside it written
// with "&lt;" so it cannot end the block) wrapped as a block of the kind
// `tipo` (lower-cased; anything but a-z, 0-9, "_" and "-" becomes "_").
std::string blocoDeContextoInterno(std::string_view texto, std::string_view tipo);

// Whether a message text is such a block or one of the internal notes.
bool mensagemDeContextoInterno(std::string_view texto);

// One line of at most `limite` UTF-16 units followed by "…" when cut.
std::string resumirSaidaInterna(std::string_view texto, std::size_t limite = 480);

// Whether a reply's text, its leading white space dropped, starts with an
// internal note's prefix (sim), may still grow into one (talvez) or cannot.
enum class InicioDeNotaInterna { nao, talvez, sim };
InicioDeNotaInterna inicioDeNotaInterna(std::string_view aparado);

// The part of a model reply that may be shown, stored in public views or
// quoted: terminal controls removed, internal blocks and notes dropped, a
// truncation notice emptied and a trailing piece of a marker held back.
std::string textoPublicoDoModelo(std::string_view texto);

} // namespace zerezi
