#pragma once
// Reading one public page for a model: the fetch through the page fence
// (at most one redirect, each hop fenced again), the body cut at 2 MiB and
// the HTML turned into plain text of at most 60,000 characters.
#include <optional>
#include <string>
#include <string_view>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

namespace zerezi::transporte {
class RespostaEmFluxo;
}

namespace zerezi::ferramentas {

// The page as text, a refusal text for a redirect out of bounds, or none
// when it cannot be read. `url` has already passed CercaDePagina::recusa.
// Cancelling `fora` ends the read with TarefaCancelada.
base::Tarefa<std::optional<std::string>> _lerPagina(std::string url,
                                                    std::optional<base::Cancelamento> fora = std::nullopt);
// A redirect's target: the same fetch, following nothing further.
base::Tarefa<std::optional<std::string>> _lerPaginaFinal(std::string url,
                                                         std::optional<base::Cancelamento> fora = std::nullopt);
// The body, at most 2 MiB (whole chunks), decoded as UTF-8 with
// replacement.
base::Tarefa<std::string> _corpo(transporte::RespostaEmFluxo& resposta);
// The plain-text form of a page.
std::string _texto(std::string_view html);

// The User-Agent of page reads.
std::string agenteDaLeitura();

} // namespace zerezi::ferramentas
