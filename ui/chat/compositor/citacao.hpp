#pragma once
// A message's text quoted for the compose box: every line after "> ".
#include <string>

namespace zerezi {

std::string citacaoDe(const std::string& texto);

} // namespace zerezi
