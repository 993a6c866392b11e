#pragma once
// Raw bytes of a command's output as text, and PowerShell's serialised error
// stream as the lines a person would have read.
#include <string>
#include <string_view>

namespace zerezi {

// Strict UTF-8 when the bytes are; else each malformed sequence becomes
// U+FFFD. No other encoding is guessed.
std::string decodificarSaidaDeComando(std::string_view bytes);
// The error records of a "#< CLIXML" text, decoded; any other text unchanged.
std::string textoLegivelDoPowerShell(const std::string& texto);

} // namespace zerezi
