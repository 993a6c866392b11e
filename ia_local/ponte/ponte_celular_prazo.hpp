#pragma once
// Deadlines and small readers shared by the phone side's files.
#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/com_prazo.hpp"
#include "ia_local/ponte/ponte_celular.hpp"

namespace zerezi::ponte_celular {

// The task's result, or PontePrazoEsgotado once `prazo` passes first; the
// task then runs on detached until it ends.
template <typename T>
base::Tarefa<T> comPrazo(base::Tarefa<T> t, std::chrono::milliseconds prazo, std::shared_ptr<void> guarda = {}) {
  auto espera = base::ateOPrazo(std::move(t), prazo, std::move(guarda));
  auto r = co_await std::move(espera);
  if (!r) throw PontePrazoEsgotado();
  co_return std::move(*r);
}

// A field written as text: strings as they are, other values in JSON form,
// nothing for a missing or null field.
inline std::string texto(const JsonDaPonte& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->template get<std::string>();
  return it->dump();
}

} // namespace zerezi::ponte_celular
