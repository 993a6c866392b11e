#pragma once
// Fenced blocks an answer means as prose to reuse (a message, an e-mail):
// drawn as editable text rather than code.
#include <string_view>

namespace zerezi {

// The first word of the trimmed, lower-cased info string is "text", "txt",
// "plaintext", "prose", "mensagem" or "email".
bool linguagemDeTextoEditavel(std::string_view infoString);

} // namespace zerezi
