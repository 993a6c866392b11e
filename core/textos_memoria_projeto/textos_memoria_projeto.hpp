#pragma once
#include <string>

namespace zerezi {

// The project memory's own table first, in the current interface language;
// the source text for Portuguese and for anything the table lacks.
std::string textoMemoriaProjeto(const std::string& texto);

} // namespace zerezi
