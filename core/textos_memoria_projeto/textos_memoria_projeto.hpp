#pragma once
#include <span>
#include <string>

#include "textos/tabelas.hpp"

namespace zerezi {

// The project memory's own table first, in the current interface language;
// the source text for Portuguese and for anything the table lacks.
std::string textoMemoriaProjeto(const std::string& texto);

// Every row of that table, in its order.
std::span<const textos::Traducao> textosMemoriaProjeto();

} // namespace zerezi
