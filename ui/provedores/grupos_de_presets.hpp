#pragma once
// The provider picker's rules: how the presets are grouped, and what a
// search for local model servers leads to.
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zerezi {

struct Preset;
struct ProvedorLocalEncontrado;

struct GrupoDePresets {
  const char* titulo; // Portuguese; translated when shown
  const char* icone;
  std::vector<const Preset*> presets; // in the table's order
};

// House, official accounts, this computer, the cloud, custom; every group
// even when empty. The cloud takes what no other group takes; the others
// are independent.
std::vector<GrupoDePresets> gruposDePresets(std::span<const Preset> tabela);

bool ehPresetLocal(const std::string& id);

struct DesfechoDaBusca {
  // Exactly one server answered: the picker closes with its preset.
  const Preset* escolhido = nullptr;
  std::set<std::string> achados;
  std::optional<std::string> mensagem; // Portuguese
};
DesfechoDaBusca desfechoDaBusca(const std::vector<ProvedorLocalEncontrado>& encontrados);

} // namespace zerezi
