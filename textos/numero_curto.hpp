#pragma once
// Short figures written inside a line ("12,3s", "1,5 MB", "1,5k"): fixed
// decimals with the interface language's separator and no grouping, so that
// numbers side by side agree.
#include <string>
#include <string_view>

namespace zerezi::formatos {

// ',' for Portuguese and Spanish, '.' for English and Japanese; `codigoIdioma`
// empty means the interface language.
char separadorDecimal(std::string_view codigoIdioma = {});
// `valor` with `casas` decimals, rounded half away from zero.
std::string numeroCurto(double valor, int casas, std::string_view codigoIdioma = {});

} // namespace zerezi::formatos
