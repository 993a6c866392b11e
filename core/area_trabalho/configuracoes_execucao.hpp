#pragma once
// The run configurations a local project declares for itself: its own
// .zerezi/run.json and the editor files .vscode/tasks.json and launch.json.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
  // In file order; a missing, oversized or malformed file gives nothing.
  // Blank names or commands, commands over 4,000 characters or with NUL and
  // repeats of the same name and command are dropped; at most 80. The files
  // are small and local, so they are read in place.
  static std::vector<ConfiguracaoExecucaoProjeto> descobrir(const std::string& pasta);

  // The file's object once comments and trailing commas are gone; nothing for
  // a missing, oversized (over 256 KiB) or malformed file.
  static std::optional<nlohmann::json> _json(const std::filesystem::path& arquivo);
  // JSON text without // and /* */ comments and without commas before } or ].
  static std::string _semComentarios(const std::string& texto);
  // One POSIX shell word whatever the text holds.
  static std::string _literal(const std::string& texto);
  // The run and debug commands of a launch entry: `programa` and `argumentos`
  // already quoted; a pair of empty texts for a type it cannot run.
  static std::pair<std::string, std::string> _comandosLaunch(const std::string& programa, const std::string& argumentos,
                                                             const std::string& runtime, const std::string& tipo);

  static std::vector<ConfiguracaoExecucaoProjeto> _lerZerezi(const std::filesystem::path& pasta);
  static std::vector<ConfiguracaoExecucaoProjeto> _lerTasksVsCode(const std::filesystem::path& pasta);
  static std::vector<ConfiguracaoExecucaoProjeto> _lerLaunchVsCode(const std::filesystem::path& pasta);
};

} // namespace zerezi
