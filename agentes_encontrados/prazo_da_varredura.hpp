#pragma once
// A deadline over one remote step: the step's result, or PrazoEsgotado once
// the time passes first (see base::ateOPrazo).
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/com_prazo.hpp"

namespace zerezi::agentes_encontrados {

class PrazoEsgotado : public std::runtime_error {
public:
  explicit PrazoEsgotado(const std::string& oque) : std::runtime_error("tempo esgotado: " + oque) {}
};

template <typename T>
base::Tarefa<T> comPrazo(base::Tarefa<T> t, std::chrono::milliseconds prazo, std::string oque,
                         std::shared_ptr<void> guarda = {}) {
  auto espera = base::ateOPrazo(std::move(t), prazo, std::move(guarda));
  auto r = co_await std::move(espera);
  if (!r) throw PrazoEsgotado(oque);
  co_return std::move(*r);
}

} // namespace zerezi::agentes_encontrados
