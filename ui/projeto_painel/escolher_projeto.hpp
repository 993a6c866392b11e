#pragma once
// The project picker: a recent project, or a folder of this device.
#include <functional>

namespace zerezi {

// Opens the picker; the chosen project becomes the registry's current one.
// `aoFechar` runs once, after it closed (chosen or not).
void escolherProjeto(std::function<void()> aoFechar);

} // namespace zerezi
