#pragma once
// The menu of one room message and what each entry does.
#include <functional>
#include <string>

#include "base/tarefa.hpp"
#include "equipe/telas/sala/menu_da_mensagem_da_sala_regras.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class EstadoDaSala;
class MensagemDaSala;

// Opens the message's menu at `ponto` (in the coordinates of `contexto`'s
// window) and carries out the choice; nothing happens once the page is gone
// or another person signed in. `focar` gives the composer the focus.
base::Tarefa<void> acoesDaMensagemDaSala(EstadoDaSala& estado, GtkWidget* contexto, MensagemDaSala mensagem,
                                         largura::Ponto ponto, std::function<void()> focar);

// Carries out one entry's value (the menu's choice) on the message.
base::Tarefa<void> executarAcaoDaMensagemDaSala(EstadoDaSala& estado, GtkWidget* contexto, MensagemDaSala mensagem,
                                                std::string valor, std::function<void()> focar);

// The reaction post; failures reach the caller.
base::Tarefa<void> reagirNaSala(std::string mensagemId, std::string emoji);

// What the menu offers for `mensagem` in this room's state.
sala_page::ContextoDoMenuDaMensagem contextoDoMenuDaMensagem(const EstadoDaSala& estado);

} // namespace zerezi
