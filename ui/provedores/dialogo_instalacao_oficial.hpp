#pragma once
// The official tool's install dialog: runs the install check with its
// progress and closes with true only after a success.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// A modal panel named "instalacao-oficial" that a click outside does not close.
base::Tarefa<bool> abrirDialogoInstalacaoOficial(std::string runtimeId, std::string nome);

} // namespace zerezi
