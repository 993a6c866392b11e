// The queue of one work area's inspections: git's index lock admits one
// writer, and the inspection after each file write of a turn must not meet
// the final one, nor each other.
#include <glib.h>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <utility>

#include "base/cancelamento.hpp"
#include "core/isolamento_git/isolamento_git.hpp"

namespace zerezi {

// Everything here runs on the main loop.
struct FilaDeInspecoes {
  struct Espera;
  bool ocupada = false;
  std::size_t pendentes = 0;
  std::deque<Espera*> esperando;
  // The inspections queued without a caller waiting for them.
  base::EscopoDeTarefas aoFundo;

  // Hands the turn to the oldest waiter, resumed from an idle: never inside
  // the frame that is letting go, which still has to end.
  void soltar();

  struct Espera {
    FilaDeInspecoes* fila;
    std::coroutine_handle<> h;
    GSource* fonte = nullptr;
    bool naFila = false;
    bool recebeu = false;

    bool await_ready() {
      if (fila->ocupada) return false;
      fila->ocupada = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> c) {
      h = c;
      naFila = true;
      fila->esperando.push_back(this);
    }
    void await_resume() noexcept {}
    ~Espera() {
      if (naFila) {
        auto& l = fila->esperando;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
      }
      if (fonte) {
        g_source_destroy(fonte);
        g_source_unref(fonte);
        // Handed the turn but gone before taking it: the next one takes it.
        if (recebeu) fila->soltar();
      }
    }
    static gboolean retomar(gpointer d) {
      auto* e = static_cast<Espera*>(d);
      g_source_unref(std::exchange(e->fonte, nullptr));
      e->h.resume();
      return G_SOURCE_REMOVE;
    }
  };

  struct Vez {
    FilaDeInspecoes* fila;
    ~Vez() { fila->soltar(); }
  };
};

void FilaDeInspecoes::soltar() {
  if (esperando.empty()) {
    ocupada = false;
    return;
  }
  Espera* e = esperando.front();
  esperando.pop_front();
  e->naFila = false;
  e->recebeu = true;
  e->fonte = g_idle_source_new();
  g_source_set_priority(e->fonte, G_PRIORITY_DEFAULT);
  g_source_set_callback(e->fonte, &Espera::retomar, e, nullptr);
  g_source_attach(e->fonte, nullptr);
}

namespace {

struct ContaPendenteDaFila {
  std::shared_ptr<FilaDeInspecoes> fila;
  explicit ContaPendenteDaFila(std::shared_ptr<FilaDeInspecoes> f) : fila(std::move(f)) { ++fila->pendentes; }
  ~ContaPendenteDaFila() { --fila->pendentes; }
};

base::Tarefa<void> inspecaoAoFundoDaFila(std::shared_ptr<AreaIsoladaDeTarefa> area,
                                         std::function<base::Tarefa<void>(InspecaoDaAreaIsolada)> depois,
                                         std::shared_ptr<FilaDeInspecoes> fila) {
  ContaPendenteDaFila conta(fila);
  FilaDeInspecoes::Espera espera{fila.get()};
  co_await espera;
  FilaDeInspecoes::Vez vez{fila.get()};
  try {
    auto inspecao = area->inspecionar(false);
    InspecaoDaAreaIsolada i = co_await std::move(inspecao);
    if (depois) {
      auto seguir = depois(std::move(i));
      co_await std::move(seguir);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[isolamento-git] inspeção da área %s falhou: %s", area->rotulo().c_str(), e.what());
  }
}

} // namespace

base::Tarefa<InspecaoDaAreaIsolada> AreaIsoladaDeTarefa::inspecionarNaVez(bool validarDestino) {
  if (!fila_) fila_ = std::make_shared<FilaDeInspecoes>();
  auto fila = fila_;
  ContaPendenteDaFila conta(fila);
  FilaDeInspecoes::Espera espera{fila.get()};
  co_await espera;
  FilaDeInspecoes::Vez vez{fila.get()};
  auto inspecao = inspecionar(validarDestino);
  co_return co_await std::move(inspecao);
}

base::Tarefa<std::vector<std::string>> AreaIsoladaDeTarefa::aplicarNaVez() {
  if (!fila_) fila_ = std::make_shared<FilaDeInspecoes>();
  auto fila = fila_;
  FilaDeInspecoes::Espera espera{fila.get()};
  co_await espera;
  FilaDeInspecoes::Vez vez{fila.get()};
  auto aplicar_ = aplicar();
  co_return co_await std::move(aplicar_);
}

void AreaIsoladaDeTarefa::inspecionarAoFundo(std::shared_ptr<AreaIsoladaDeTarefa> area,
                                             std::function<base::Tarefa<void>(InspecaoDaAreaIsolada)> depois) {
  if (!area) return;
  if (!area->fila_) area->fila_ = std::make_shared<FilaDeInspecoes>();
  auto fila = area->fila_;
  fila->aoFundo.disparar(inspecaoAoFundoDaFila(std::move(area), std::move(depois), fila), "inspeção da área isolada");
}

std::size_t AreaIsoladaDeTarefa::inspecoesPendentes() const { return fila_ ? fila_->pendentes : 0; }

} // namespace zerezi
