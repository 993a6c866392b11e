#pragma once
// White space in short texts people type or read.
#include <string>
#include <string_view>

namespace base {

// Every run of ASCII white space as one space, none at either end.
std::string comEspacosUnidos(std::string_view texto);

} // namespace base
