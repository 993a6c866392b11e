#include "core/tarefas/previsao_paralelas.hpp"

#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"

namespace zerezi {

std::chrono::milliseconds tempoDeExecucaoParalela(const Tarefa&, std::chrono::system_clock::time_point) {
  return std::chrono::milliseconds{0};
}

std::optional<std::chrono::milliseconds> preverEsperaParalela(const std::vector<std::chrono::milliseconds>&,
                                                              const std::vector<std::chrono::milliseconds>&, int,
                                                              int) {
  return std::nullopt;
}

std::optional<int> Tarefas::posicaoEstimadaNaFilaParalela(const Tarefa&) const { return std::nullopt; }

} // namespace zerezi
