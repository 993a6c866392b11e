#pragma once
// The messaging accounts' team screens: the accounts-and-team panel (every
// account with its role, renaming, sharing, leaving and the channel
// entries) and the people of one inbox. Both stay bound to the account that
// was signed in when they opened and show only the session-ended text after
// it changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace base {
class Ouvivel;
}

namespace zerezi {

class ContaMensageiro;

// "Dona da caixa", "Administra", "Vê e responde" or "Só vê", translated.
std::string rotuloDoPapel(std::string_view papel);

// The text shown in place of a screen whose account is no longer signed in.
GtkWidget* sessaoEncerrada();

struct BotaoDaCaixa {
  std::string rotulo; // translated
  std::string chave;  // the button's widget name
  bool principal = false;
};

// A modal dialog named `nome` over `contexto`'s window: a bold title, the
// content and the buttons; answers the pressed button's index, or what the
// content gave responderNoDialogo, none when closed. With `sessaoAtual`,
// asked at every change of the application or inbox state: once false, the
// content and buttons give way to the session-ended text and one "Fechar".
base::Tarefa<std::optional<int>> dialogoDaCaixa(GtkWidget* contexto, std::string nome, std::string titulo,
                                                GtkWidget* conteudo, std::vector<BotaoDaCaixa> botoes,
                                                std::function<bool()> sessaoAtual = {},
                                                base::Ouvivel* aplicativo = nullptr);
// The text of an entry as it changes, readable after its dialog closed.
std::shared_ptr<std::string> textoQueSegue(GtkWidget* campo);
// Closes the dialog `dentro` belongs to with `resposta` (0 or more).
void responderNoDialogo(GtkWidget* dentro, int resposta);

// The accounts-and-team sheet ("mensagens-contas-folha"), rebuilt from the
// inbox state after every action.
// `aplicativo` is the application state whose changes tell of an account
// switch; none: the process's.
GtkWidget* ContasEEquipe(base::Ouvivel* aplicativo = nullptr);

// The people of one inbox ("mensagens-pessoas"); starts loading at once.
GtkWidget* PessoasDaCaixa(const ContaMensageiro& caixa, base::Ouvivel* aplicativo = nullptr);

// Opens the accounts-and-team sheet in the window's side panel, or the
// session-ended text when no account is signed in. Called by the Messages
// page's header.
void mostrarContasEEquipe(GtkWidget* contexto);

} // namespace zerezi
