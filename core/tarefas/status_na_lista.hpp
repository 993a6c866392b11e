#pragma once
// What a row or folder header of the conversation list shows. The order is
// the folder summary's priority, lowest first.
#include <functional>
#include <map>
#include <string>

#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

enum class StatusNaLista { nenhum, concluido, rodando, atencao, falhou };

struct ResumoDaPasta {
  int rodando = 0; // conversations of the folder whose work runs
  StatusNaLista status = StatusNaLista::nenhum;
  bool operator==(const ResumoDaPasta&) const = default;
};

// Per folder: the highest status of its conversations and how many of them
// run (a running conversation marks a folder that has no status yet).
// Conversations without a folder count in none.
std::map<std::string, ResumoDaPasta> resumoPorPasta(const std::map<std::string, StatusNaLista>& status,
                                                    const std::map<std::string, TrabalhoNaLista>& trabalho,
                                                    const std::function<std::string(const std::string&)>& pastaDe);

} // namespace zerezi
