#pragma once
// The incoming lines of one channel, pulled by one reader: lines delivered
// before the end are still handed out, then nothing.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"

namespace zerezi::entrada_da_ponte {

struct Entrada {
  std::deque<std::string> linhas;
  bool fechada = false;
  std::shared_ptr<base::Sinal> aviso;

  void entregar(std::string linha) {
    if (fechada) return;
    linhas.push_back(std::move(linha));
    acordar();
  }
  void fechar() {
    fechada = true;
    acordar();
  }
  void acordar() {
    if (auto a = std::move(aviso)) a->disparar();
  }
};

inline base::Tarefa<std::optional<std::string>> proxima(std::shared_ptr<Entrada> e) {
  for (;;) {
    if (!e->linhas.empty()) {
      std::string l = std::move(e->linhas.front());
      e->linhas.pop_front();
      co_return l;
    }
    if (e->fechada) co_return std::nullopt;
    if (!e->aviso) e->aviso = std::make_shared<base::Sinal>();
    auto aviso = e->aviso;
    co_await aviso->esperar();
  }
}

} // namespace zerezi::entrada_da_ponte
