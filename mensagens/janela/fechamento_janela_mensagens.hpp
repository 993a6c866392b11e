#pragma once
// The messages window closes through one path: its close button, Ctrl+W and a
// lost controller all start the same single closing.
#include <functional>
#include <memory>

#include "app/janela/gerenciador_de_janelas.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "mensagens/janela/conclusao.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// What the guard needs of the window; by default the window-management client.
struct AcessoDaJanela {
  std::function<base::Ouvivel::Id(std::function<void(EventoDaJanela)>)> ouvir;
  std::function<void(base::Ouvivel::Id)> deixarDeOuvir;
  std::function<base::Tarefa<void>(bool)> impedirFechamento;

  static AcessoDaJanela doGerenciador();
};

class FechamentoJanelaMensagens {
public:
  using AcaoDeFechar = std::function<base::Tarefa<void>()>;

  explicit FechamentoJanelaMensagens(AcaoDeFechar acao, AcessoDaJanela janela = AcessoDaJanela::doGerenciador());
  ~FechamentoJanelaMensagens();
  FechamentoJanelaMensagens(const FechamentoJanelaMensagens&) = delete;
  FechamentoJanelaMensagens& operator=(const FechamentoJanelaMensagens&) = delete;

  // Intercepts the window's close request; undone and rethrown on failure;
  // nothing when already protected or closing.
  base::Tarefa<void> proteger();
  // `vista` inside a box on which Ctrl+W starts the closing.
  GtkWidget* comAtalhos(GtkWidget* vista);
  // Starts the closing once (the action runs from the main loop); every
  // call's task completes when that one closing has run.
  base::Tarefa<void> encerrar();
  // Stops intercepting the close request.
  void soltar();

  bool fechando() const { return fechando_; }
  bool protegido() const { return ouvinte_ != 0 || protegendo_; }

private:
  static int aoRodarAcao(void* dado);
  base::Tarefa<void> _rodarAcao();

  AcaoDeFechar acao_;
  AcessoDaJanela janela_;
  base::Ouvivel::Id ouvinte_ = 0;
  bool protegendo_ = false;
  bool fechando_ = false;
  unsigned agendada_ = 0;
  Conclusao fim_;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
