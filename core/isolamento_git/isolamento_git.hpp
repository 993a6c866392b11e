#pragma once
// The work area of a coding turn under safe editing: a detached worktree of
// the project's commit when its repository is clean and rooted at the
// project, else a plain copy of the folder. The turn's tools work there;
// the real project is not touched until the area is promoted.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

struct CheckpointDoTurno;
struct TrocaDeBytesExatos;
struct FilaDeInspecoes;

// One change in an area, relative to its root with "/" separators.
struct MudancaNaAreaIsolada {
  std::string status; // "A", "M", "D" or another git status letter
  std::string caminho;
  // `status` TAB `caminho`, as the task record keeps it.
  std::string serializada() const { return status + "\t" + caminho; }
};

struct InspecaoDaAreaIsolada {
  std::vector<MudancaNaAreaIsolada> mudancas;
  bool podeAplicar = false;
  std::string motivo; // empty when the changes may be promoted now
};

// A hold on an area's folder while the turn that made it keeps the area:
// removing the folder, by hand in the settings or by the clean-up of old
// areas, is refused until the last hold on it goes.
class UsoDaArea {
public:
  explicit UsoDaArea(std::string caminho);
  ~UsoDaArea();
  UsoDaArea(const UsoDaArea&) = delete;
  UsoDaArea& operator=(const UsoDaArea&) = delete;

private:
  std::string caminho_;
};

class AreaIsoladaDeTarefa {
public:
  virtual ~AreaIsoladaDeTarefa() = default;

  Projeto origem;       // the real project record
  std::string raizReal; // its folder, absolute and normalised
  std::string caminho;  // the area folder
  bool aplicada = false;
  std::unique_ptr<UsoDaArea> uso; // taken as soon as the folder is named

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

  // What changed; with `validarDestino`, also whether it still fits the project.
  virtual base::Tarefa<InspecaoDaAreaIsolada> inspecionar(bool validarDestino = false) = 0;
  // Promotes the changes; the real paths written or deleted. Once only.
  virtual base::Tarefa<std::vector<std::string>> aplicar() = 0;

  // The inspection in its turn: inspections of one area run one at a time,
  // in the order they were asked for, so no two hold git's index lock at
  // once. The caller keeps the area alive while it waits.
  base::Tarefa<InspecaoDaAreaIsolada> inspecionarNaVez(bool validarDestino = false);
  // The promotion in its turn, after every inspection asked before it.
  base::Tarefa<std::vector<std::string>> aplicarNaVez();
  // Queues an inspection without validation behind the pending ones; `depois`
  // runs with its result still in that turn. A failure is only logged. The
  // queue keeps the area alive until the inspection is done.
  static void inspecionarAoFundo(std::shared_ptr<AreaIsoladaDeTarefa> area,
                                 std::function<base::Tarefa<void>(InspecaoDaAreaIsolada)> depois);
  // Inspections queued or running.
  std::size_t inspecoesPendentes() const;

private:
  std::shared_ptr<FilaDeInspecoes> fila_;
};

class AreaIsoladaGit : public AreaIsoladaDeTarefa {
public:
  std::string commitBase; // the project's HEAD when the area was made
  FotoArquivosRuntime fotoDoProjeto;
  FotoArquivosRuntime fotoDaArea;
  std::map<std::string, int> modosDoProjeto;
  // Real path → what the turn checkpoint holds as "after"; absent until bound.
  std::optional<std::map<std::string, std::string>> hashesDoCheckpoint;
  std::map<std::string, int> modosDoCheckpoint;

  std::string tipo() const override { return "worktree"; }
  base::Tarefa<InspecaoDaAreaIsolada> inspecionar(bool validarDestino = false) override;
  base::Tarefa<std::vector<std::string>> aplicar() override;
  // From now on every promoted file must hold what the checkpoint recorded.
  // Throws "checkpoint_duplicate_path" and then leaves the maps unchanged.
  void vincularCheckpoint(const CheckpointDoTurno& checkpoint);

  std::vector<TrocaDeBytesExatos> _trocas(const std::vector<MudancaNaAreaIsolada>& mudancas) const;
  base::Tarefa<void> _limpar();
  // Not ignored by the photo, and outside `.zerezi/` except its notes.
  static bool _arquivoDaPessoa(const std::string& relativo);
};

class AreaIsoladaCopia : public AreaIsoladaDeTarefa {
public:
  // Relative path → SHA-256 of every file copied, in copy order.
  std::vector<std::pair<std::string, std::string>> hashesOriginais;
  std::optional<std::string> notasOriginais;
  bool comGit = false; // the copy has its own repository with a starting commit

  std::string tipo() const override { return "cofre"; }
  base::Tarefa<InspecaoDaAreaIsolada> inspecionar(bool validarDestino = false) override;
  base::Tarefa<std::vector<std::string>> aplicar() override;

  // Absent for SSH and LAN folders and for a folder that does not exist.
  // Over 768 MiB or 30,000 files it fails, leaving no folder behind.
  static base::Tarefa<std::shared_ptr<AreaIsoladaCopia>> preparar(Projeto projeto, std::string idDaTarefa,
                                                                  std::string raizWorktrees);
  // Folders of build output and tools are not copied; of `.zerezi` only the notes.
  static bool _ignorar(const std::string& relativo);
  static bool _ehNotasZerezi(const std::string& relativo);
  // Status "A", "M" or "D" (or git's whole field) with the relative path.
  struct MudancaCofre {
    std::string status;
    std::string caminho;
  };
  std::vector<MudancaCofre> _mudancasPorHashes() const;
  base::Tarefa<std::vector<MudancaCofre>> _mudancasComGit() const;
  // Merges the vault's notes into the real ones; true when the real file was written.
  static bool _mesclarNotasZerezi(const std::optional<std::string>& notasOriginais, const std::string& arquivoDoCofre,
                                  const std::string& arquivoReal);
  static std::string _hash(const std::string& arquivo);
};

struct ResultadoGitDaArea {
  bool ok = false;
  std::optional<int> codigo; // absent when git did not start
  std::string saida;         // stdout then stderr, trimmed
};

// One folder under the areas root.
struct WorktreeGerenciada {
  std::string caminho;
  std::int64_t modificadaEm = 0; // milliseconds since the epoch
  bool preservada = false;       // has changes, or its status failed: never removed automatically
  bool worktreeGit = false;      // a linked worktree rather than a copy vault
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
  // Removes the oldest clean areas beyond `limite`; how many went.
  static base::Tarefa<int> limparAntigas(std::string raiz, std::int64_t limite);
  // The folders under the root, newest first.
  static base::Tarefa<std::vector<WorktreeGerenciada>> listar(std::string raiz);
  // True when the folder is gone; an area with changes, or one a turn still holds, is kept.
  static base::Tarefa<bool> remover(WorktreeGerenciada area);
  // A turn still holds the area in this folder.
  static bool emUso(const std::string& caminho);
  // A path inside an old area, mapped to the project folder when it stays inside it.
  static std::optional<std::string> destinoRealLegado(const std::string& caminho, const std::string& areaAntiga,
                                                      const std::string& raizReal);

  // Git in a folder through the hardened local runner; never throws.
  static base::Tarefa<ResultadoGitDaArea> _git(std::string pasta, std::vector<std::string> argumentos);
  // `git fetch --all --prune` when there is a remote, given at most 12 s; failures ignored.
  static base::Tarefa<void> _buscarUpstreamSemBloquear(std::string raiz);
  static std::string _nomeSeguro(const std::string& idDaTarefa);
  static std::string _absolutoGit(const std::string& base, const std::string& caminho);
  // `<safe id>-<16 hex of sha256(texto)>-<microseconds>`.
  static std::string _nomeDaArea(const std::string& idDaTarefa, const std::string& texto);
};

// Up to 8 attempts, pausing 160 ms × attempt between them.
base::Tarefa<bool> limparAreaAplicadaComRetentativa(std::string caminho);

} // namespace zerezi
