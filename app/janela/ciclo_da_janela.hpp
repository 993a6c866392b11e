#pragma once
// The main window's life cycle as the account features see it: in front
// (focused), behind (another window has the focus) or put away (minimised).
#include <optional>

#include "app/janela/gerenciador_de_janelas.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class AppState;

enum class CicloDaJanela { retomada, inativa, pausada };

// The life-cycle step a window event means, or none.
std::optional<CicloDaJanela> cicloDoEvento(EventoDaJanela evento);

// Back in front: the live stream, the unread count, a pending sync and a
// recovery of the open conversation are started, in that order. Put away:
// the live stream stops.
// The work started runs in `tarefas`.
void aoMudarCicloDaJanela(AppState& estado, CicloDaJanela ciclo, base::EscopoDeTarefas& tarefas);

// Follows the window's events while it lives.
class OuvinteDoCicloDaJanela {
public:
  OuvinteDoCicloDaJanela(AppState& estado, GerenciadorDeJanelas& janela = GerenciadorDeJanelas::instance());
  ~OuvinteDoCicloDaJanela();
  OuvinteDoCicloDaJanela(const OuvinteDoCicloDaJanela&) = delete;
  OuvinteDoCicloDaJanela& operator=(const OuvinteDoCicloDaJanela&) = delete;

private:
  GerenciadorDeJanelas& janela_;
  base::Ouvivel::Id ouvinte_ = 0;
  base::EscopoDeTarefas tarefas_;
};

} // namespace zerezi
