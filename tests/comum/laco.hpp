#pragma once
// Bounded waits on the main loop for tests.
#include <chrono>
#include <functional>

namespace teste {

// Iterates the default main loop until `pronto` holds or `limite` passes.
bool esperarAte(const std::function<bool()>& pronto,
                std::chrono::milliseconds limite = std::chrono::milliseconds(5000));

// Runs the loop for a while, letting queued work happen.
void girar(std::chrono::milliseconds duracao);

// Runs the loop until nothing is ready to run, or `limite` passes: on a
// loaded machine a fixed spin can end before the idle work it waits for.
void esvaziar(std::chrono::milliseconds limite = std::chrono::milliseconds(2000));

} // namespace teste
