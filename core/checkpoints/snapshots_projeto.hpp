#pragma once
// Before a shell command of the AI in a project folder, the work tree is
// saved as a commit on a private ref, built on a temporary index: the
// person's index, branch, HEAD and work tree stay as they were. A folder
// outside git gets no snapshot and is marked as having no command undo.
#include <optional>
#include <set>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ClienteSsh;

struct SnapshotDoProjeto {
  std::string id;
  std::string tipo;       // "git"
  std::string referencia; // refs/zerezi/checkpoints/<id>
};

class SnapshotsProjeto {
public:
  static SnapshotsProjeto& instance();

  // None for an empty folder or one outside git (then marked); a missing
  // folder and a failing git step raise std::runtime_error.
  base::Tarefa<std::optional<SnapshotDoProjeto>> antesDeComandoLocal(std::optional<std::string> pasta);
  // The same on an SSH host, by one shell script over the connection.
  base::Tarefa<std::optional<SnapshotDoProjeto>> antesDeComandoRemoto(ClienteSsh* ssh, std::optional<std::string> pasta);
  // Whether the folder is known to have no undo for commands.
  bool semDesfazerDeComando(const std::optional<std::string>& pasta) const;
  // The note for the model when the last command in the folder lost its
  // undo because a git call of its snapshot or capture timed out.
  std::optional<std::string> avisoDeComando(const std::optional<std::string>& pasta) const;
  void marcarPrazoEsgotado(const std::string& pasta);
  // The exit status a script wrapped by comPrazoNoHospedeiro ends with when cut.
  static constexpr int kStatusDoPrazoNoHospedeiro = 124;
  // The command line running `script` under sh with the git limit on the host.
  static std::string comPrazoNoHospedeiro(const std::string& script);

  // Where manifests and temporary indexes live.
  static std::string raiz();
  // The script run on the host; the folder goes in single quotes.
  static std::string scriptRemoto(const std::string& pasta, const std::string& id);

private:
  base::Tarefa<SnapshotDoProjeto> git(std::string pasta);
  std::optional<SnapshotDoProjeto> semRede(const std::string& pasta);

  std::set<std::string> semDesfazer_;
  std::set<std::string> prazoEsgotado_;
};

} // namespace zerezi
