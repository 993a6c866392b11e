#include "core/tarefas/isolamento_tarefa.hpp"

#include <algorithm>

namespace zerezi::isolamento_tarefa {

int limiteThreadsSystemd(int processosPorTarefa) {
  return std::clamp(std::clamp(processosPorTarefa, 1, 256) * 16, 64, 4096);
}

} // namespace zerezi::isolamento_tarefa
