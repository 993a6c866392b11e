#pragma once
// The messaging accounts' team screens: the accounts-and-team panel (every
// account with its role, renaming, sharing, leaving and the channel
// entries) and the people of one inbox. Both stay bound to the account that
// was signed in when they opened and show only the session-ended text after
// it changes.
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ContaMensageiro;

// "Dona da caixa", "Administra", "Vê e responde" or "Só vê", translated.
std::string rotuloDoPapel(std::string_view papel);

// The text shown in place of a screen whose account is no longer signed in.
GtkWidget* sessaoEncerrada();

// The accounts-and-team sheet ("mensagens-contas-folha"), rebuilt from the
// inbox state after every action.
GtkWidget* ContasEEquipe();

// The people of one inbox ("mensagens-pessoas"); starts loading at once.
GtkWidget* PessoasDaCaixa(const ContaMensageiro& caixa);

// Opens the accounts-and-team sheet in the window's side panel, or the
// session-ended text when no account is signed in. Called by the Messages
// page's header.
void mostrarContasEEquipe(GtkWidget* contexto);

} // namespace zerezi
