#pragma once
// Whether a manifest may be installed or switched on here: every problem
// found, in a fixed order, as Portuguese texts shown as they are.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/plugin_manifesto/manifesto_plugin.hpp"

namespace zerezi {

// What exists on this computer, per component kind; a kind left out counts
// as having nothing.
using ComponentesDisponiveis = std::map<TipoComponentePlugin, std::set<std::string>>;

struct ResultadoValidacaoPlugin {
  std::vector<std::string> erros; // in the order found; empty: valid
  bool valido() const { return erros.empty(); }
  // The texts joined by single spaces, as a refusal reports them.
  std::string texto() const;
};

class ValidadorPluginZerezi {
public:
  static const ValidadorPluginZerezi& instance();
  // Never fails: every problem becomes a text. `sistema` is the name of the
  // operating system a platform list must name.
  ResultadoValidacaoPlugin validar(const ManifestoPluginZerezi& manifesto,
                                   const ComponentesDisponiveis& componentesDisponiveis,
                                   const std::set<std::string>& permissoesConhecidas,
                                   const std::string& sistema = "linux") const;
};

} // namespace zerezi
