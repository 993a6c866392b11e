#pragma once
// The two ways of probing a place for the system tools.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/ambiente/ambiente.hpp"

namespace zerezi::ambiente_detalhe {

// Each tool's `--version` run at once, each within the limit; a tool that
// fails, times out or exits non-zero is missing. Never throws.
base::Tarefa<std::vector<Achado>> sondarLocal(std::chrono::milliseconds limite);

// One shell line on the server; throws when it fails or outlives the limit.
base::Tarefa<std::vector<Achado>> sondarRemoto(ExecutarRemoto cliente, std::chrono::milliseconds limite);

// The line sent to the server: built from the fixed tool list only.
std::string linhaRemota();

// Findings from the server's "<command>|<version>" lines.
std::vector<Achado> lerSaidaRemota(std::string_view saida);

// First line, trimmed, cut to 80 UTF-16 units.
std::string linhaDeVersao(std::string_view texto);

} // namespace zerezi::ambiente_detalhe
