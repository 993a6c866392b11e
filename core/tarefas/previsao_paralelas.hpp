#pragma once
// How long a queued parallel task will still wait for a worker slot.
#include <chrono>
#include <optional>
#include <vector>

namespace zerezi {

struct Tarefa;

// From a task's first "inicio" event to its end (or `agora` while it runs);
// zero without one or when negative.
std::chrono::milliseconds tempoDeExecucaoParalela(const Tarefa& tarefa, std::chrono::system_clock::time_point agora);

// Simulates `limite` slots with durations learned from the finished run
// times (newest first); none when the finished tasks say too little.
std::optional<std::chrono::milliseconds> preverEsperaParalela(const std::vector<std::chrono::milliseconds>& terminadas,
                                                              const std::vector<std::chrono::milliseconds>& rodando,
                                                              int posicao, int limite);

} // namespace zerezi
