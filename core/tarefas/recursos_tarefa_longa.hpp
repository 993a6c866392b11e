#pragma once
// Resource samples of running tasks: the computer's load while a task runs,
// kept per task for the resource panels, and the CPU pressure that makes the
// computer switch to focus mode.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct AmostraRecursosTarefa {
  std::int64_t quando = 0; // ms since the epoch
  std::optional<double> cpuPc;
  std::optional<std::int64_t> memoryPcMb;
  std::optional<std::int64_t> freeDiskMb;
  std::optional<double> cpuTask;
  std::optional<std::int64_t> memoryTaskMb;
  std::optional<double> taskDiskMb;
  bool bateria = false;
  bool telaCheia = false;
};

class RecursosTarefaLonga : public base::Ouvivel {
public:
  static RecursosTarefaLonga& instance();

  // The computer now, for the task: none while the task is being measured or
  // when its last measurement is under 10 s old.
  base::Tarefa<std::optional<AmostraRecursosTarefa>> medirLocal(std::string tarefaId, std::string pasta);
  // Keeps the newest 180 samples of a task (30 minutes at most), 32 tasks.
  void registrar(const std::string& tarefaId, AmostraRecursosTarefa amostra);
  const std::deque<AmostraRecursosTarefa>* historico(const std::string& tarefaId) const;
  // True once the computer's CPU load stayed above 90 % for 20 s.
  bool sobPressao(const std::string& tarefaId, const AmostraRecursosTarefa& amostra);

  // The readings, for tests: "/proc/stat" and "/proc/meminfo" and the power
  // supply folder.
  std::string procStat = "/proc/stat";
  std::string procMeminfo = "/proc/meminfo";
  std::string fontesDeEnergia = "/sys/class/power_supply";
  // Whether the window in front fills the screen; set at start-up from the
  // display (none without one).
  std::function<bool()> janelaEmTelaCheia;

private:
  std::set<std::string> medindo_;
  std::map<std::string, std::int64_t> ultimaMedida_;
  std::map<std::string, std::int64_t> pressaoDesde_;
  std::map<std::string, std::deque<AmostraRecursosTarefa>> historicos_;
  std::deque<std::string> ordem_;
  std::optional<std::pair<long long, long long>> cpuAnterior_;
};

} // namespace zerezi
