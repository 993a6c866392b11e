#pragma once
// Pausing and resuming a background task's process tree: a POSIX shell
// program stops the tree (or freezes the task's systemd unit) and, on a
// resume, lets it run again under a lower priority and resource limits. The
// same text runs here or on an SSH host; it never trusts a process id alone
// (start time and owner are checked before every touch).
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

struct ResultadoControleFoco {
  bool ok = false;
  // The priority every thread of the tree has after a resume.
  std::optional<int> nice;

  // The program's one line: "OK", "OK NICE:<n>" or "OK NICE:<n> DARWIN".
  static ResultadoControleFoco ler(const std::string& saida);
};

struct ParametrosControleFoco {
  int cpuPercentual = 0; // per core, 1…100
  int memoriaMb = 0;     // at least 1
  int nice = 0;          // 10…19; 10…20 when pausing
  int nucleos = 0;       // of the machine that runs the task
  bool pausar = false;
  long long pid = 0;     // the task's root
  int processosPorTarefa = 0;
  std::string id;        // [a-zA-Z0-9_-]+
  std::string unidade;   // empty, or "zerezi-task-<id>"
};

// The program; "exit 1" when any parameter is out of range.
std::string scriptControleFocoPosix(const ParametrosControleFoco& p);
// Runs the program on this computer; not ok at once for a pid not above 0
// or an id of another form.
base::Tarefa<ResultadoControleFoco> controlarFocoLocalComResultado(ParametrosControleFoco p);
base::Tarefa<ResultadoControleFoco> executarControleFocoPosix(std::string programa);
// The standard output of /bin/sh started with these arguments (no other
// shell between), or none: a non-zero exit, output that is not UTF-8, or
// more than 4 s (then TERM, and 2 s more for its clean-up).
base::Tarefa<std::optional<std::string>> _executarControlePosix(std::vector<std::string> argumentos);

} // namespace zerezi
