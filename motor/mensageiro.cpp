#include "motor/mensageiro.hpp"

#include <glib.h>

#include <map>

namespace motor {

struct Mensageiro::Nucleo {
  std::map<std::string, Tratador> tratadores;
  std::weak_ptr<Nucleo> outro;
};

namespace {

// Queues `f` on the main loop; it never runs inside the caller's frame.
void naFila(std::function<void()> f) {
  auto* caixa = new std::function<void()>(std::move(f));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      caixa, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

} // namespace

RespostaBinaria& RespostaBinaria::operator=(RespostaBinaria&& outra) noexcept {
  if (this != &outra) {
    if (entregar_) entregar_({});
    entregar_ = std::exchange(outra.entregar_, nullptr);
  }
  return *this;
}

RespostaBinaria::~RespostaBinaria() {
  if (entregar_) entregar_({});
}

void RespostaBinaria::responder(Bytes resposta) {
  if (!entregar_) {
    g_warning("a channel reply was sent twice; the second one is dropped");
    return;
  }
  auto f = std::move(entregar_);
  entregar_ = nullptr;
  f(std::move(resposta));
}

std::pair<Mensageiro, Mensageiro> Mensageiro::par() {
  auto a = std::make_shared<Nucleo>();
  auto b = std::make_shared<Nucleo>();
  a->outro = b;
  b->outro = a;
  return {Mensageiro(a), Mensageiro(b)};
}

void Mensageiro::definirTratador(const std::string& canal, Tratador tratador) {
  if (!nucleo_) return;
  if (tratador)
    nucleo_->tratadores[canal] = std::move(tratador);
  else
    nucleo_->tratadores.erase(canal);
}

bool Mensageiro::temTratador(const std::string& canal) const {
  return nucleo_ && nucleo_->tratadores.count(canal) > 0;
}

void Mensageiro::enviar(const std::string& canal, Bytes mensagem, AoResponder aoResponder) {
  if (!nucleo_) return;
  std::weak_ptr<Nucleo> remetente = nucleo_;
  std::weak_ptr<Nucleo> destino = nucleo_->outro;
  naFila([remetente, destino, canal, mensagem = std::move(mensagem),
          aoResponder = std::move(aoResponder)]() mutable {
    auto entregar = [remetente, aoResponder = std::move(aoResponder)](Bytes resposta) mutable {
      if (!aoResponder) return;
      naFila([remetente, aoResponder = std::move(aoResponder),
              resposta = std::move(resposta)]() mutable {
        // The sender is gone: nobody is left to hear the answer.
        if (remetente.expired()) return;
        aoResponder(std::move(resposta));
      });
    };
    auto alvo = destino.lock();
    Tratador tratador;
    if (alvo) {
      auto it = alvo->tratadores.find(canal);
      if (it != alvo->tratadores.end()) tratador = it->second;  // a copy: it may remove itself
    }
    if (!tratador) {
      entregar({});
      return;
    }
    tratador(std::move(mensagem), RespostaBinaria(std::move(entregar)));
  });
}

} // namespace motor
