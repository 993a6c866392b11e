#pragma once
// The texts of the note about media made on the house's own GPUs, kept in
// their own table (pt, en, ja), and the queue line built from the server's
// numbers.
#include <optional>
#include <string>
#include <string_view>

namespace zerezi::midias {

// The text of `chave` in `idioma` ("pt", "en" or "ja"; any other gives "en").
std::string textoDaMidia(std::string_view chave, std::string_view idioma);
// The same in the interface's current language.
std::string textoDaMidia(std::string_view chave);

// "<position> · <estimate>", each falling back to its "not yet" text when
// the number is missing or out of range.
std::string textoDaFila(std::optional<double> segundosEstimados, std::optional<double> posicaoNaFila,
                        std::string_view idioma);
std::string textoDaFila(std::optional<double> segundosEstimados, std::optional<double> posicaoNaFila);

} // namespace zerezi::midias
