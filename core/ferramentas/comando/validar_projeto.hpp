#pragma once
// validar_projeto: the project's own validators (analysis, lint, tests,
// builds), found in its index or its manifests and run one after the other
// in the conversation's terminal, stopping at the first failure.
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

namespace ferramentas {

// The project index's commands when it has any (local projects), else those
// of its manifests, read for the AI; ordered. A manifest that cannot be read
// counts as absent.
base::Tarefa<std::vector<std::string>> _comandosDeValidacao(Projeto projeto);
// Without repeats; analysis, then tests, then builds, then the rest, each by text.
std::vector<std::string> _ordenarValidadores(std::vector<std::string> validadores);

} // namespace ferramentas

// Start-up calls this once.
void registrarFerramentaDeValidacao();

} // namespace zerezi
