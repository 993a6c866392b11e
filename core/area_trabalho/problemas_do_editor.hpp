#pragma once
// The open file's problems as the editor lists them: a language server's
// published diagnostics turned into problem records, the severity filter
// and the caret offset of a problem's position.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/inteligencia/problemas_de_codigo.hpp"

namespace zerezi::area_trabalho {

// One record per diagnostic object of `dados` (a list), in order, all for
// `caminho`; a position or severity that is not a number fails.
std::vector<ProblemaCodigo> problemasDoDiagnostico(const nlohmann::ordered_json& dados, const std::string& caminho);

// Those of `severidade` (all when none), errors first, then warnings, then
// information; the order within a severity kept.
std::vector<ProblemaCodigo> problemasFiltrados(const std::vector<ProblemaCodigo>& todos,
                                               std::optional<SeveridadeProblema> severidade);

// The character offset of 1-based `linha` and `coluna` in `texto`, both
// clamped to the text (lines split at line feeds).
std::size_t deslocamentoDaPosicao(const std::string& texto, int linha, int coluna);

} // namespace zerezi::area_trabalho
