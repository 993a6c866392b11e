#pragma once
// Preparing what the model asked the browser to open: a web address as it
// is, a loopback address only when something answers there, a project file
// through the local preview server (never file://), or a result that says
// why nothing was opened.
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

struct Ferramenta;

struct AberturaPreparada {
  std::string caminhoLocal; // the project file served, or empty
  std::optional<Acao> falha;
  std::string url; // empty when `falha` is set
};

base::Tarefa<AberturaPreparada> _prepararAberturaNoNavegador(const Ferramenta& ferramenta, std::string alvo,
                                                             std::optional<Projeto> projeto);

} // namespace zerezi
