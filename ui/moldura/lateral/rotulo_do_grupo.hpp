#pragma once
// The label of a group key of the grouped conversation list.
#include <string>
#include <vector>

namespace zerezi {

struct Projeto;

// `recentes` names the recent projects; `anoAtual` leaves the year out of
// this year's months.
std::string rotuloDoGrupo(const std::string& chave, const std::vector<Projeto>& recentes, int anoAtual);
// With the project registry's recent projects and the current local year.
std::string rotuloDoGrupo(const std::string& chave);

} // namespace zerezi
