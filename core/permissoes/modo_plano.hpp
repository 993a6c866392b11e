#pragma once
// Plan mode: a turn that plans may only read. The flag is a zone value, so
// it travels with the turn that set it while turns of several conversations
// run side by side on one loop.
#include <memory>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ModoPlano {
public:
  // In plan mode only the reading tools; outside it every tool.
  static bool permite(const std::string& ferramenta, bool ativo);
  static bool permite(const std::string& ferramenta) { return permite(ferramenta, ativo()); }
  // The flag of the running work: the nearest zone's, false outside any.
  static bool ativo();
  // A zone inside the current one binding the flag.
  static std::shared_ptr<const base::Zona> zonaCom(bool ativo);
  template <typename F>
  static auto comModo(bool ativo, F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaCom(ativo), std::move(corpo));
  }
  template <typename F>
  static auto somenteLeitura(F corpo) -> decltype(corpo()) {
    return comModo(true, std::move(corpo));
  }
};

} // namespace zerezi
