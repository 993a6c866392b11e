#pragma once
// The tools that work beyond the model's own turn: delegated workers and
// agent teams, background commands, and a reply typed into the terminal.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

// A task as the model reads it: id, title, state, seconds, exit code, kind.
nlohmann::ordered_json resumoDaTarefa(const Tarefa& tarefa);

void registrarFerramentasDeTrabalho();

} // namespace zerezi
