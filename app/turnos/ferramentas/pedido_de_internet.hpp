#pragma once
// Whether a message plainly asks for something on the internet.
#include <string>

namespace zerezi {

// Standing instructions ("sempre que...") and questions about the assistant
// itself are not requests.
bool pedidoPedePesquisaInternet(const std::string& texto);

} // namespace zerezi
