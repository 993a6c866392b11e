#pragma once
// The two dialogs of agent governance: the authorisation of a capability
// and a question to the person. Both are modal over the root window and
// answer "no" / nothing at once when there is no screen to ask on.
#include <optional>
#include <string>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "core/permissoes/perguntas_a_pessoa.hpp"
#include "core/permissoes/permissoes.hpp"

namespace zerezi {

class Navegador;

namespace permissoes_page {
// Whether the person granted the capability for that reason; a cancelled
// token closes the dialog as refused. `somenteUmaVez` offers no lasting grant.
base::Tarefa<bool> pedirAutorizacao(Navegador* contexto, Capacidade capacidade, std::string motivo,
                                    std::optional<base::Cancelamento> cancelamento = std::nullopt,
                                    bool somenteUmaVez = false);
} // namespace permissoes_page

namespace pergunta_pessoa_dialogo {
// The typed or chosen answer, or nothing when the person declines.
base::Tarefa<std::optional<std::string>> pedirRespostaDaPessoa(Navegador* contexto, PerguntaParaPessoa pergunta);
} // namespace pergunta_pessoa_dialogo

} // namespace zerezi
