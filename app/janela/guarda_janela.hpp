#pragma once
// The main window reopens where the person left it: the geometry is kept in
// the setting `janela` and restored once at start.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/janela/gerenciador_de_janelas.hpp"
#include "base/tarefa.hpp"

typedef unsigned int guint;

namespace zerezi {

class Store;

struct OpcoesDaGuardaJanela {
  // Only the last event of a burst saves.
  std::chrono::milliseconds atraso{700};
  std::chrono::milliseconds prazoDasTelas{2000};
};

// Saves the geometry again after the window moved, was resized, maximised or
// restored. Stops listening when destroyed.
class _GuardaJanela {
public:
  _GuardaJanela(GerenciadorDeJanelas& janela, Store& store, std::chrono::milliseconds atraso = std::chrono::milliseconds(700));
  ~_GuardaJanela();
  _GuardaJanela(const _GuardaJanela&) = delete;
  _GuardaJanela& operator=(const _GuardaJanela&) = delete;

  void aoEvento(EventoDaJanela evento);

  // Told of each value written (tests count the saves).
  std::function<void(const std::string& valor)> aoGravar;

private:
  base::Tarefa<void> gravar();

  GerenciadorDeJanelas& janela_;
  Store& store_;
  std::chrono::milliseconds atraso_;
  base::Ouvivel::Id ouvinte_ = 0;
  guint relogio_ = 0;
  base::EscopoDeTarefas escopo_;
};

// Restores the saved geometry (skipped on any failure) and installs a new
// guard; completes when both are done.
base::Tarefa<void> _restaurarJanela();
base::Tarefa<void> _restaurarJanela(Store& store, OpcoesDaGuardaJanela opcoes = {},
                                    GerenciadorDeJanelas& janela = GerenciadorDeJanelas::instance());

// The guard installed by the last restore, or none.
_GuardaJanela* guardaDaJanela();
// Drops the installed guard (tests, shutdown).
void soltarGuardaDaJanela();

} // namespace zerezi
