#pragma once
// The work state of a conversation or project, as the sidebar shows it.
#include <functional>
#include <map>
#include <string>

namespace zerezi {

enum class TrabalhoNaLista { rodando, parado, falhou };

// Folds per-conversation states by project (empty project names skipped):
// running if any runs, else failed if any failed, else stopped.
std::map<std::string, TrabalhoNaLista> trabalhoPorProjeto(
    const std::map<std::string, TrabalhoNaLista>& porConversa,
    const std::function<std::string(const std::string&)>& projetoDe);

} // namespace zerezi
