#pragma once
// Keeps a cloud SSH session page bound to the account that opened it: the
// session belongs to one account, so when the signed-in account or the local
// account key changes while the page is open, the terminal goes at once and
// the person is told to connect again.
#include <functional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Navegador;
struct GuardaDaContaRemota;

using ContaAtualDaSessao = std::function<GuardaDaContaRemota()>;

// A floating page named "sessao-ssh-da-conta": exactly `filho` while
// `contaAtual()` equals `contaDaAbertura`, checked on every change `estado`
// tells of. Once they differ, `filho` is destroyed and a notice takes its
// place for good.
GtkWidget* SessaoSshDaConta(base::Ouvivel& estado, ContaAtualDaSessao contaAtual,
                            const GuardaDaContaRemota& contaDaAbertura, GtkWidget* filho);

// Attaching to a connection the account cloud holds: the cloud terminal page
// of `conexaoId`, titled `titulo` ("user@host"), under the guard of the
// account signed in now, pushed on `navegador`. False when there is no
// account provider or key, or the account changed while the key was read.
base::Tarefa<bool> abrirSessaoSshDaConta(AppState& estado, Navegador& navegador, std::string conexaoId,
                                         std::string titulo);

namespace sessao_ssh_da_conta {
// For tests: whether the page still shows its child.
bool ativa(GtkWidget* pagina);
} // namespace sessao_ssh_da_conta

} // namespace zerezi
