// The waits a task can suspend on. Each one owns what could resume it (a
// source, a cancellable, a shared state) and disarms it when destroyed, so a
// frame destroyed while suspended is never resumed.
#include <algorithm>

#include "base/tarefa.hpp"

#include <gio/gio.h>

namespace base {

ResultadoGio::~ResultadoGio() {
  if (r_) g_object_unref(r_);
}

namespace detalhe {

// ---- cancellation, seen from the main loop ----

void VigiaDeCancelamento::vigiar(const Cancelamento& cancelamento, void (*fn)(void*), void* dado) {
  parar();
  fn_ = fn;
  dado_ = dado;
  fonte_ = g_cancellable_source_new(cancelamento.gio());
  g_source_set_callback(fonte_, G_SOURCE_FUNC(aoDisparar), this, nullptr);
  g_source_attach(fonte_, g_main_context_default());
}

void VigiaDeCancelamento::parar() noexcept {
  if (!fonte_) return;
  g_source_destroy(fonte_);
  g_source_unref(fonte_);
  fonte_ = nullptr;
}

int VigiaDeCancelamento::aoDisparar(GCancellable*, void* dado) {
  auto* vigia = static_cast<VigiaDeCancelamento*>(dado);
  auto fn = vigia->fn_;
  void* alvo = vigia->dado_;
  vigia->parar();
  // May resume, and so destroy, the vigia's owner: touch nothing after it.
  fn(alvo);
  return G_SOURCE_REMOVE;
}

// ---- timer ----

bool Espera::await_ready() noexcept {
  cancelada_ = cancelamento_ && cancelamento_->cancelado();
  return cancelada_;
}

void Espera::await_suspend(std::coroutine_handle<> h) {
  h_ = h;
  auto ms = std::clamp<std::chrono::milliseconds::rep>(duracao_.count(), 0, G_MAXUINT);
  relogio_ = g_timeout_source_new(guint(ms));
  g_source_set_callback(relogio_, aoVencer, this, nullptr);
  g_source_attach(relogio_, g_main_context_default());
  if (cancelamento_) vigia_.vigiar(*cancelamento_, aoCancelar, this);
}

void Espera::await_resume() const {
  if (cancelada_) throw TarefaCancelada();
}

int Espera::aoVencer(void* dado) {
  auto* e = static_cast<Espera*>(dado);
  e->limpar();
  std::exchange(e->h_, {}).resume();
  return G_SOURCE_REMOVE;
}

void Espera::aoCancelar(void* dado) {
  auto* e = static_cast<Espera*>(dado);
  if (!e->h_) return;
  e->cancelada_ = true;
  e->limpar();
  std::exchange(e->h_, {}).resume();
}

void Espera::limpar() noexcept {
  vigia_.parar();
  if (!relogio_) return;
  g_source_destroy(relogio_);
  g_source_unref(relogio_);
  relogio_ = nullptr;
}

// ---- GIO calls ----

// Outlives the awaiter when its frame is destroyed: GIO always calls back,
// and the reply then finds nobody to resume.
struct EstadoGio {
  std::coroutine_handle<> retomar;
  GAsyncResult* resultado = nullptr;
  ~EstadoGio() {
    if (resultado) g_object_unref(resultado);
  }
};

namespace {

void aoResponder(GObject*, GAsyncResult* resultado, gpointer dado) {
  std::unique_ptr<std::shared_ptr<EstadoGio>> dono(static_cast<std::shared_ptr<EstadoGio>*>(dado));
  auto estado = *dono;
  if (!estado->retomar) return;
  estado->resultado = G_ASYNC_RESULT(g_object_ref(resultado));
  std::exchange(estado->retomar, {}).resume();
}

} // namespace

ChamadaGio::ChamadaGio(std::optional<Cancelamento> cancelamento) : cancelamento_(std::move(cancelamento)) {}

ChamadaGio::~ChamadaGio() {
  vigia_.parar();
  if (estado_ && estado_->retomar) {
    estado_->retomar = {};
    g_cancellable_cancel(operacao_);
  }
  if (operacao_) g_object_unref(operacao_);
}

bool ChamadaGio::await_ready() noexcept {
  cancelada_ = cancelamento_ && cancelamento_->cancelado();
  return cancelada_;
}

void ChamadaGio::suspender(std::coroutine_handle<> h, Iniciar iniciar, void* iniciador) {
  estado_ = std::make_shared<EstadoGio>();
  estado_->retomar = h;
  operacao_ = g_cancellable_new();
  auto* dado = new std::shared_ptr<EstadoGio>(estado_);

  // GIO replies in the thread-default context of the caller; make that the
  // default context even if someone pushed another one on this thread.
  GMainContext* padrao = g_main_context_default();
  GMainContext* atual = g_main_context_get_thread_default();
  bool empurrar = atual && atual != padrao;
  if (empurrar) g_main_context_push_thread_default(padrao);
  try {
    iniciar(iniciador, operacao_, aoResponder, dado);
  } catch (...) {
    // The starter failed before handing GIO the callback.
    if (empurrar) g_main_context_pop_thread_default(padrao);
    delete dado;
    estado_.reset();
    throw;
  }
  if (empurrar) g_main_context_pop_thread_default(padrao);

  if (cancelamento_) vigia_.vigiar(*cancelamento_, aoCancelar, this);
}

ResultadoGio ChamadaGio::await_resume() {
  vigia_.parar();
  if (cancelada_) throw TarefaCancelada();
  return ResultadoGio(std::exchange(estado_->resultado, nullptr));
}

void ChamadaGio::aoCancelar(void* dado) {
  auto* c = static_cast<ChamadaGio*>(dado);
  if (!c->estado_ || !c->estado_->retomar) return;
  // Resume when GIO has really let go of the call, with its reply dropped.
  c->cancelada_ = true;
  g_cancellable_cancel(c->operacao_);
}

// ---- worker threads ----

namespace {

gboolean entregar(gpointer dado) {
  auto& trabalho = *static_cast<std::shared_ptr<Trabalho>*>(dado);
  if (auto h = std::exchange(trabalho->retomar, {})) h.resume();
  return G_SOURCE_REMOVE;
}

void soltar(gpointer dado) { delete static_cast<std::shared_ptr<Trabalho>*>(dado); }

void trabalhar(gpointer dado, gpointer) {
  auto* trabalho = static_cast<std::shared_ptr<Trabalho>*>(dado);
  {
    NaZona zona((*trabalho)->zona);
    (*trabalho)->executar();
  }
  // The result goes back through the main loop, which also frees the state:
  // the worker never resumes anything.
  GSource* fonte = g_idle_source_new();
  g_source_set_priority(fonte, G_PRIORITY_DEFAULT);
  g_source_set_callback(fonte, entregar, trabalho, soltar);
  g_source_attach(fonte, g_main_context_default());
  g_source_unref(fonte);
}

GThreadPool* trabalhadores() {
  // Bounded, yet roomy enough that a few slow blocking jobs (a network
  // handshake) do not queue quick ones behind them.
  static GThreadPool* piscina =
      g_thread_pool_new(trabalhar, nullptr, int(std::max(8u, g_get_num_processors())), FALSE, nullptr);
  return piscina;
}

} // namespace

AguardaTrabalhoBase::~AguardaTrabalhoBase() {
  vigia_.parar();
  if (trabalho_) trabalho_->retomar = {};
}

bool AguardaTrabalhoBase::await_ready() noexcept {
  cancelada_ = cancelamento_ && cancelamento_->cancelado();
  return cancelada_;
}

void AguardaTrabalhoBase::suspender(std::coroutine_handle<> h, std::shared_ptr<Trabalho> trabalho) {
  trabalho_ = std::move(trabalho);
  trabalho_->retomar = h;
  GError* erro = nullptr;
  // On failure the job is still queued, for the pool's running threads.
  if (!g_thread_pool_push(trabalhadores(), new std::shared_ptr<Trabalho>(trabalho_), &erro)) {
    g_warning("could not start a worker thread: %s", erro->message);
    g_error_free(erro);
  }
  if (cancelamento_) vigia_.vigiar(*cancelamento_, aoCancelar, this);
}

void AguardaTrabalhoBase::verificarCancelada() const {
  if (cancelada_) throw TarefaCancelada();
}

void AguardaTrabalhoBase::aoCancelar(void* dado) {
  auto* a = static_cast<AguardaTrabalhoBase*>(dado);
  auto h = std::exchange(a->trabalho_->retomar, {});
  if (!h) return;
  a->cancelada_ = true;
  h.resume();
}

} // namespace detalhe
} // namespace base
