#pragma once
// The open file's problems as the editor lists them: the severity filter
// and the caret offset of a problem's position.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/inteligencia/problemas_de_codigo.hpp"

namespace zerezi::area_trabalho {

// Those of `severidade` (all when none), errors first, then warnings, then
// information; the order within a severity kept.
std::vector<ProblemaCodigo> problemasFiltrados(const std::vector<ProblemaCodigo>& todos,
                                               std::optional<SeveridadeProblema> severidade);

// The character offset of 1-based `linha` and `coluna` in `texto`, both
// clamped to the text (lines split at line feeds).
std::size_t deslocamentoDaPosicao(const std::string& texto, int linha, int coluna);

} // namespace zerezi::area_trabalho
