#pragma once
// The catalogue bodies that ask the project's language servers:
// linguagem_definicao, linguagem_descricao, linguagem_chamadas,
// linguagem_diagnosticar, linguagem_simbolos, linguagem_referencias and
// linguagem_renomear. Only local projects of this computer are served.
#include <optional>

namespace zerezi {

struct Projeto;

void registrarFerramentasDeLinguagem();

// A local project, and at least one language server installed here.
bool linguagemUsavelNoProjeto(const std::optional<Projeto>& projeto);

} // namespace zerezi
