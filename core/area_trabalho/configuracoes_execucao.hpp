#pragma once
// The run configurations a local project declares for itself: its own
// .zerezi/run.json and the editor files .vscode/tasks.json and launch.json.
#include <string>
#include <vector>

namespace zerezi {

struct ConfiguracaoExecucaoProjeto {
  std::string nome;
  std::string comando;
  std::string comandoDebug; // blank when the configuration has none
  std::string origem;       // ".zerezi/run.json", ".vscode/tasks.json" or ".vscode/launch.json"
  bool permiteDebug() const;
  bool operator==(const ConfiguracaoExecucaoProjeto&) const = default;
};

struct ConfiguracoesExecucaoProjeto {
  // In file order; a missing or malformed file gives nothing. Blank names or
  // commands, commands over 4,000 characters or with NUL and repeats of the
  // same name and command are dropped; at most 80.
  static std::vector<ConfiguracaoExecucaoProjeto> descobrir(const std::string& pasta);
};

} // namespace zerezi
