#pragma once
// The work area of a coding turn under safe editing: a detached worktree of
// the project's commit when its repository is clean and rooted at the
// project, else a plain copy of the folder. The turn's tools work there;
// the real project is not touched while the turn runs.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

class AreaIsoladaDeTarefa {
public:
  virtual ~AreaIsoladaDeTarefa() = default;

  Projeto origem;       // the real project record
  std::string raizReal; // its folder, absolute and normalised
  std::string caminho;  // the area folder
  bool aplicada = false;

  // "worktree" or "cofre".
  virtual std::string tipo() const = 0;
  // The area folder's name.
  std::string rotulo() const;
  // The real project's name.
  std::string destino() const { return origem.nome; }
  // The real project, moved to the area folder; no nickname or folder state.
  Projeto projeto() const;
  // `texto` with the area folder replaced by the real project's.
  std::string noProjetoReal(const std::string& texto) const;
};

class AreaIsoladaGit : public AreaIsoladaDeTarefa {
public:
  std::string commitBase; // the project's HEAD when the area was made
  std::string tipo() const override { return "worktree"; }
};

class AreaIsoladaCopia : public AreaIsoladaDeTarefa {
public:
  // Relative path → SHA-256 of every file copied, in copy order.
  std::vector<std::pair<std::string, std::string>> hashesOriginais;
  std::optional<std::string> notasOriginais;
  bool comGit = false; // the copy has its own repository with a starting commit
  std::string tipo() const override { return "cofre"; }

  // Absent for SSH and LAN folders and for a folder that does not exist.
  // Over 768 MiB or 30,000 files it fails, leaving no folder behind.
  static base::Tarefa<std::shared_ptr<AreaIsoladaCopia>> preparar(Projeto projeto, std::string idDaTarefa,
                                                                  std::string raizWorktrees);
  // Folders of build output and tools are not copied; of `.zerezi` only the notes.
  static bool _ignorar(const std::string& relativo);
  static bool _ehNotasZerezi(const std::string& relativo);
};

struct ResultadoGitDaArea {
  bool ok = false;
  std::optional<int> codigo; // absent when git did not start
  std::string saida;         // stdout then stderr, trimmed
};

class IsolamentoGit {
public:
  // Absent for SSH and LAN folders, a missing folder or a repository without
  // commits; fails when git refuses the worktree.
  static base::Tarefa<std::shared_ptr<AreaIsoladaDeTarefa>> preparar(Projeto projeto, std::string idDaTarefa,
                                                                     bool buscarUpstream, std::int64_t limite,
                                                                     bool limpezaAutomatica, std::string raizWorktrees);
  // The setting made absolute, or `areas_de_tarefa` in the support folder.
  static std::string resolverRaiz(const std::string& raizWorktrees);
  // A path inside an old area, mapped to the project folder when it stays inside it.
  static std::optional<std::string> destinoRealLegado(const std::string& caminho, const std::string& areaAntiga,
                                                      const std::string& raizReal);

  // Plain git in a folder; never throws.
  static base::Tarefa<ResultadoGitDaArea> _git(std::string pasta, std::vector<std::string> argumentos);
  static std::string _nomeSeguro(const std::string& idDaTarefa);
  // `<safe id>-<16 hex of sha256(texto)>-<microseconds>`.
  static std::string _nomeDaArea(const std::string& idDaTarefa, const std::string& texto);
};

} // namespace zerezi
