#pragma once
#include <string>
#include <string_view>

namespace zerezi {

// Tool output as a person reads it: OSC, CSI and charset selections removed,
// CR LF and lone CR as LF, other control characters deleted (tab, LF and a
// lone ESC remain).
std::string limparControlesDeTerminal(std::string_view texto);

} // namespace zerezi
