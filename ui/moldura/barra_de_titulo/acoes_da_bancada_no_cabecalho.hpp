#pragma once
// The chat header's row of workbench buttons: one per side panel allowed
// for the open conversation, each showing whether it is open and what goes
// on behind it. The row follows every state that can change it.
#include <functional>
#include <string>

#include "core/area_trabalho/paineis_da_bancada.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct CamposDoBotaoDePainel {
  const char* icone = "";
  std::string chave; // the button's element key
  std::string dica;
  bool aberto = false;
  std::function<void()> aoTocar;
  AtividadeDoPainel atividade;
};

// One 34 × 34 button; the widget holds no state of its own.
GtkWidget* BotaoDePainel(CamposDoBotaoDePainel campos);

// What goes on behind the panels of a conversation: its running tools and
// tasks, unseen failures, terminal and browser tabs, as the buttons read them.
area_trabalho::EntradaDaAtividade atividadeDaConversa(AppState& estado, const std::string& conversaId);

// The row ("acoes-da-bancada-no-cabecalho"); it stops listening when destroyed.
GtkWidget* AcoesDaBancadaNoCabecalho(AppState& estado);

} // namespace zerezi
