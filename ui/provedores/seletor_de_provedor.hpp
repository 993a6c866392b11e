#pragma once
// The provider picker: the presets in five groups, and a search for a model
// server already running on this computer.
#include <functional>

namespace zerezi {

struct Preset;

// A panel ("escolha_de_provedor") over the window. `aoEscolher` runs once:
// with the chosen preset, or nullptr when the panel was dismissed.
void showProviderPicker(std::function<void(const Preset*)> aoEscolher);

} // namespace zerezi
