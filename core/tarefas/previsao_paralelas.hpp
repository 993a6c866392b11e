#pragma once
// How long a queued parallel task will still wait for a worker slot.
#include <chrono>
#include <optional>
#include <vector>

namespace zerezi {

struct Tarefa;
class Tarefas;

// From a task's first "inicio" event to its end (or `agora` while it runs);
// zero without one or when negative.
std::chrono::milliseconds tempoDeExecucaoParalela(const Tarefa& tarefa, std::chrono::system_clock::time_point agora);

// Simulates `limite` slots with durations learned from the finished run
// times (newest first); none when the finished tasks say too little.
std::optional<std::chrono::milliseconds> preverEsperaParalela(const std::vector<std::chrono::milliseconds>& terminadas,
                                                              const std::vector<std::chrono::milliseconds>& rodando,
                                                              int posicao, int limite);

// What every forecast of one moment shares, read once from the registry: the
// run times of the account's finished parallel tasks (newest first), those of
// its running workers, and the slot limit.
struct EntradasDaEsperaParalela {
  std::vector<std::chrono::milliseconds> terminadas;
  std::vector<std::chrono::milliseconds> rodando;
  int limite = 0;
};
EntradasDaEsperaParalela entradasDaEsperaParalela(const Tarefas& tarefas, std::chrono::system_clock::time_point agora);

// The forecast wait of one task of the registry; none unless it waits in the
// queue at a place a forecast makes sense for.
std::optional<std::chrono::milliseconds> esperaParalelaPrevista(const Tarefas& tarefas, const Tarefa& tarefa,
                                                                const EntradasDaEsperaParalela& entradas);

} // namespace zerezi
