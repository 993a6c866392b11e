#pragma once
// The project picker: a recent project, or a folder of this device.
#include <functional>

namespace zerezi {

// Opens the picker; the chosen project becomes the registry's current one.
// `aoFechar` runs once, after it closed: `escolheu` is false when it was
// dismissed or the choice could not be opened.
void escolherProjeto(std::function<void(bool escolheu)> aoFechar);

} // namespace zerezi
