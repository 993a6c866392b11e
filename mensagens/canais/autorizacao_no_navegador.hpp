#pragma once
// Opening an authorisation page the account service handed over. Only an
// https address with a host and no user information goes to the browser:
// anything else could run a local handler, send the person's sign-in over
// plain text, or show a trusted name in front of another host.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi::canais {

enum class AberturaDaAutorizacao { aberta, recusada, semNavegador };

bool autorizacaoSegura(const std::string& url);
// `recusada` when the address is not safe, `semNavegador` when nothing opened it.
base::Tarefa<AberturaDaAutorizacao> abrirAutorizacao(std::string url);

} // namespace zerezi::canais
