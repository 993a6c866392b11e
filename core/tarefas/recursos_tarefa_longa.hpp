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
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

std::int64_t agoraDaAmostraMs();

// Machine figures in MiB and percent; a figure that could not be read stays
// absent (the free disk may also be NaN when df printed something odd).
struct AmostraRecursosTarefa {
  std::int64_t quando = agoraDaAmostraMs(); // ms since the epoch
  std::optional<double> cpuPc;
  std::optional<double> memoryPcMb;
  std::optional<double> freeDiskMb;
  // The task's own figures, set by the task engine.
  std::optional<double> discoTarefaMb;
  std::optional<double> cpuTarefa;
  std::optional<double> memoriaTarefaMb;
  bool naBateria = false;
  bool telaCheia = false;

  // The numbers a paired device's panel draws: only present, finite and not
  // negative figures, so a failed reading is never drawn as zero.
  nlohmann::ordered_json paraPainelPareado() const;
};

// Where a local sample reads from; tests point them at fixture copies.
struct FontesDeRecursosLocais {
  std::string procStat = "/proc/stat";
  std::string procMeminfo = "/proc/meminfo";
  std::string fontesDeEnergia = "/sys/class/power_supply";
  // Replaces the xprop reading when set.
  std::function<bool()> telaCheia;
};

// This computer now, for a task working in `pasta` (the current folder when
// empty): none when "/proc/stat" or "/proc/meminfo" cannot be read.
base::Tarefa<std::optional<AmostraRecursosTarefa>> coletarRecursosLocais(std::string pasta,
                                                                          FontesDeRecursosLocais fontes = {});
// Whether the active X window is full screen, asked through xprop; false
// without a display or when xprop fails.
base::Tarefa<bool> _telaCheiaLinux();
// One SSH sample of a task's host and process table; "exit 1" when the pid or
// the id could not safely name the task's wrapper.
std::string scriptRecursosSsh(const std::string& pasta, long long pid, const std::string& tarefaId);

// How long the machine's processor has stayed saturated.
struct PressaoTarefaLonga {
  std::optional<std::int64_t> acimaDesde;
  // True once the samples stayed above 90 % for 20 s in a row.
  bool avaliar(std::int64_t quando, std::optional<double> cpu);
};

class RecursosTarefaLonga : public base::Ouvivel {
public:
  using Medicao = std::function<base::Tarefa<std::optional<AmostraRecursosTarefa>>()>;

  static RecursosTarefaLonga& instance();

  // Runs the measurement unless one is running for the task or its last one
  // started under 10 s ago (both answer none at once). Does not register.
  base::Tarefa<std::optional<AmostraRecursosTarefa>> medir(std::string tarefaId, Medicao medicao);
  base::Tarefa<std::optional<AmostraRecursosTarefa>> medirLocal(std::string tarefaId, std::string pasta);
  // Keeps the newest 180 samples of a task within 30 minutes of the newest,
  // and the 32 tasks registered most recently.
  void registrar(const std::string& tarefaId, AmostraRecursosTarefa amostra);
  // The task's samples of the last 30 minutes, oldest first.
  std::vector<AmostraRecursosTarefa> de(const std::string& tarefaId) const;
  bool sobPressao(const std::string& tarefaId, const AmostraRecursosTarefa& amostra);

  // The readings of medirLocal, for tests.
  std::string procStat = "/proc/stat";
  std::string procMeminfo = "/proc/meminfo";
  std::string fontesDeEnergia = "/sys/class/power_supply";
  std::function<bool()> janelaEmTelaCheia;
  // ms since the epoch; tests move it.
  std::function<std::int64_t()> relogio = agoraDaAmostraMs;

private:
  std::vector<std::pair<std::string, std::deque<AmostraRecursosTarefa>>> amostras_; // least recent first
  std::map<std::string, PressaoTarefaLonga> pressoes_;
  std::set<std::string> medindo_;
  std::map<std::string, std::int64_t> ultimaMedicao_;
};

} // namespace zerezi
