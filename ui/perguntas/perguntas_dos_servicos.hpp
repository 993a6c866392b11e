#pragma once
// The dialogs behind `PerguntasNaTela` (app/janela/perguntas_na_tela.hpp),
// each modal and transient for `pai`; a frame destroyed while one is open
// closes it.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zerezi {

// "Autorizar este computador?"; true only for "Autorizar".
base::Tarefa<bool> perguntarPareamentoNoDialogo(GtkWindow* pai, std::string nomeDaConversa);
// "Guardar a chave SSH na sua conta?"; none when closed without an answer.
base::Tarefa<std::optional<bool>> perguntarChaveNaNuvemNoDialogo(GtkWindow* pai);
// "Git e revisão" with what a paired device asks to run; true only for "Liberar".
base::Tarefa<bool> perguntarPedidoParaleloNoDialogo(GtkWindow* pai, std::string texto);
// "Sair do Zerezi?" with the working-chats line; true to quit.
base::Tarefa<bool> perguntarSaidaNoDialogo(GtkWindow* pai, int quantidade);

} // namespace zerezi
