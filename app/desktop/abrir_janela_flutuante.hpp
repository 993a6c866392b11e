#pragma once
// Opening a conversation in a floating window of its own.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

enum class ResultadoJanelaFlutuante { abriu, jaAberta, limite, indisponivel, falhou };

// This desktop build has no floating chat windows to start: it answers
// `indisponivel` at once.
base::Tarefa<ResultadoJanelaFlutuante> abrirJanelaFlutuante(std::string conversaId);

} // namespace zerezi
