#pragma once
// What the terminal view reads off the visible output: the problems a
// compiler or linter printed and the counts of a test run.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/governanca/conclusao/leitor_resultado_testes.hpp"
#include "core/inteligencia/problemas_de_codigo.hpp"

namespace zerezi {

inline constexpr int kLinhasRelidas = 400;

// The problems and the test counts; no counts when none of them reaches 1.
std::pair<std::vector<ProblemaCodigo>, std::optional<ResumoTestes>> lerSaidaDoTerminal(std::string_view texto);

// The last `kLinhasRelidas` lines, each followed by a line break.
std::string textoParaReler(const std::vector<std::string>& linhas);

// "Testes: 3 passaram · 1 falharam · 2 ignorados" (translated).
std::string linhaDosTestes(const ResumoTestes& resumo);

} // namespace zerezi
