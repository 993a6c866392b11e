#pragma once
// Numbers read and written for programs (engine logs, style sheets, files,
// command lines): always with a decimal point. GTK takes LC_NUMERIC from the
// person's locale, and printf, strtod and std::to_string follow it.
#include <optional>
#include <string>
#include <string_view>

namespace base {

// `valor` with `casas` decimals (0..100), as "%.*f" writes it in the C locale.
std::string decimalFixo(double valor, int casas);

// `valor` with at most `digitos` significant digits (1..100), as "%.*g"
// writes it in the C locale.
std::string decimalCurto(double valor, int digitos);

// The whole of `texto` as a finite number with a point ("12.5", "-3",
// "1e-3"); none for anything else, blanks and a leading "+" included.
std::optional<double> lerDecimal(std::string_view texto);

} // namespace base
