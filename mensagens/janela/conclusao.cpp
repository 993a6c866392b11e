#include "mensagens/janela/conclusao.hpp"

#include <algorithm>

#include <glib.h>

namespace zerezi {

void Conclusao::concluir() {
  if (e_->feito) return;
  e_->feito = true;
  if (e_->esperando.empty() || e_->agendado) return;
  e_->agendado = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, &Conclusao::aoRetomar, new std::shared_ptr<Estado>(e_),
                  [](gpointer p) { delete static_cast<std::shared_ptr<Estado>*>(p); });
}

int Conclusao::aoRetomar(void* dado) {
  auto e = *static_cast<std::shared_ptr<Estado>*>(dado);
  e->agendado = false;
  // One at a time: resuming one may destroy another waiter, which then
  // leaves the list itself.
  while (!e->esperando.empty()) {
    auto h = e->esperando.front();
    e->esperando.erase(e->esperando.begin());
    h.resume();
  }
  return G_SOURCE_REMOVE;
}

Conclusao::Aguardador::~Aguardador() {
  if (!h_) return;
  auto& v = e_->esperando;
  v.erase(std::remove(v.begin(), v.end(), h_), v.end());
}

void Conclusao::Aguardador::await_suspend(std::coroutine_handle<> h) {
  h_ = h;
  e_->esperando.push_back(h);
}

} // namespace zerezi
