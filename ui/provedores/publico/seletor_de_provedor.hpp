#pragma once
// The provider picker: the presets in five groups, and a search for a model
// server already running on this computer.
#include <functional>

namespace zerezi {

struct Preset;
struct ProvedorLocalEncontrado;

// A panel ("escolha_de_provedor") over the window. `aoEscolher` runs once:
// with the chosen preset, or nullptr when the panel was dismissed, and the
// server the local search found for that preset, if it found one.
void showProviderPicker(
    std::function<void(const Preset*, const ProvedorLocalEncontrado* servidor)> aoEscolher);

} // namespace zerezi
