#pragma once
// The per-turn vault: before each AI edit the file's bytes are copied into a
// private folder of this device, so that the turn can be undone byte for
// byte. Undo touches only the files a turn's record names; it never runs git.
//
// The validator of the calling context is handed down explicitly (`Validador`
// in each call's options): every step calls it, and the write-scope check,
// before and after each wait.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"

namespace zerezi {

struct Projeto;
struct AlvosDoCofre;
class ClienteSftp;
class ClienteDePasta;
struct ArquivoParaRevisao;
struct HunkDoDiff;
class DiffProfissional;

using Validador = std::function<void()>;
using Bytes = std::vector<std::uint8_t>;

// A target as read: `bytes` empty when it does not exist.
struct EstadoDoArquivo {
  Bytes bytes;
  bool existe = false;
};

// What the person answers for a file that changed after the AI's edit.
enum class EscolhaNoConflito { manter, sobrescrever };

struct ResultadoDeRestauracao {
  std::vector<std::string> restaurados;
  // Changed after the AI's edit: nothing was written; the caller asks the
  // person and restores again with an `EscolhaNoConflito` per path.
  std::vector<std::string> conflitos;
  std::vector<std::string> falhas;
  // Left as they are because the person chose `manter`.
  std::vector<std::string> mantidos;

  bool concluiu() const { return conflitos.empty() && falhas.empty(); }
};

struct OpcoesDeGuarda {
  std::optional<int> modoAntesPosix;
  Validador contexto;
};

struct OpcoesDeRestauracao {
  // Called with each target path right before its swap.
  std::function<base::Tarefa<void>(std::string)> antesDeRestaurar;
  // Another reader of a target; when given it must agree with the vault's.
  std::function<base::Tarefa<EstadoDoArquivo>(std::string)> lerAtual;
  std::optional<std::map<std::string, int>> modosPosix;
  // Paths to restore; none restores every changed file.
  std::optional<std::vector<std::string>> somente;
  Validador validar;
  Validador contexto;
  // The person's answers to an earlier conflict, by path.
  std::map<std::string, EscolhaNoConflito> escolhas;
  // The conversation's SFTP channel, through which an SSH project's files
  // are read and put back; without it such a project is not restored.
  ClienteSftp* sftp = nullptr;
  // The same for a LAN folder: the client of the device that shares it.
  ClienteDePasta* rede = nullptr;
};

class Checkpoints {
public:
  static Checkpoints& instance();
  // A vault at `raiz` (the process's one lives in the application-support
  // folder's `checkpoints`).
  explicit Checkpoints(std::string raiz);
  Checkpoints(const Checkpoints&) = delete;
  Checkpoints& operator=(const Checkpoints&) = delete;

  // Installed by the wiring: the write scope of the current turn, and
  // whether one target lies in it (identity of the project or empty).
  std::function<void()> validarEscopoDeEscrita;
  std::function<void(const std::string& caminho, const std::string& identidade)> validarAlvoNoEscopoDeEscrita;
  // Refuses a path of which some component is a symbolic link; the default
  // checks each component on this device.
  std::function<void(const std::string& caminho)> conferirCaminhoSemLinks;

  // The pre-image of `caminho` for turn `turnoId`, taken before the first
  // write of the file in the turn (later ones keep the first). Durable on
  // return: the saved copy and the turn's journal are on disk before the
  // caller touches the file, so a turn killed mid-edit can still be undone.
  base::Tarefa<CheckpointDoTurno> guardarAntes(std::optional<CheckpointDoTurno> turno, Bytes bytes,
                                               std::string caminho, bool existia, std::string turnoId,
                                               OpcoesDeGuarda opcoes = {});
  // The pre-images of many existing files at once (a photograph of the
  // project before a shell command): the entries guardarAntes would make,
  // durable on return as well, but the copies reach the disk in one flush
  // and the journal is written once.
  base::Tarefa<CheckpointDoTurno> guardarAntesEmLote(std::optional<CheckpointDoTurno> turno,
                                                     std::vector<std::pair<std::string, Bytes>> arquivos,
                                                     std::string turnoId, Validador contexto = {});
  void guardarDepois(CheckpointDoTurno& turno, const std::string& caminho, const Bytes& bytes,
                     const Validador& contexto = {});
  void guardarAusenciaDepois(CheckpointDoTurno& turno, const std::string& caminho,
                             const Validador& contexto = {});

  // Puts the changed files of `turno` back, updating it in place. Conflicts
  // and failures are answered, not raised. `projeto` may be null.
  base::Tarefa<ResultadoDeRestauracao> restaurar(CheckpointDoTurno& turno, const Projeto* projeto,
                                                 OpcoesDeRestauracao opcoes = {});

  // The turn as its journal last held it, with the after state of every file
  // whose edit was interrupted read from disk now; none when the vault has
  // no journal for it.
  std::optional<CheckpointDoTurno> recuperarTurno(const std::string& turnoId, const Validador& contexto = {});
  // At start-up: completes the journals of turns a previous run left mid-edit.
  // Returns how many turns were completed.
  int recuperarTurnosInterrompidos();

  static bool mesmoCaminho(const std::string& a, const std::string& b, const Projeto* projeto = nullptr);
  static bool contemCaminho(const std::optional<std::vector<std::string>>& somente, const std::string& caminho,
                            const Projeto* projeto);
  static std::string caminhoDoManifesto(const std::optional<std::string>& declarado, const std::string& resolvido);

  // Runs `acao` with `validar` as its context: called before and after.
  template <typename T>
  static base::Tarefa<T> noContexto(Validador validar, std::function<base::Tarefa<T>(const Validador&)> acao) {
    if (validar) validar();
    auto tarefa = acao(validar);
    if constexpr (std::is_void_v<T>) {
      co_await std::move(tarefa);
      if (validar) validar();
    } else {
      T r = co_await std::move(tarefa);
      if (validar) validar();
      co_return r;
    }
  }

  static std::string hash(const Bytes& bytes);
  static std::string hashEstado(const EstadoDoArquivo& estado);
  const std::string& raiz() const { return raiz_; }

  // For the review and hunk undo: the verified before bytes of one entry.
  base::Tarefa<Bytes> antes(const ArquivoDoCheckpoint& arquivo, const Validador& contexto = {});

  // The review of one entry against its before copy; a before copy that
  // cannot be read gives a conflicting binary review, not an error.
  // `sftp` and `rede` (an SSH project's and a LAN folder's way to its
  // files, as for undo) must outlive the call; without its own such a
  // project is refused.
  base::Tarefa<ArquivoParaRevisao> revisar(const ArquivoDoCheckpoint& arquivo, const Projeto* projeto,
                                           Validador contexto = {}, ClienteSftp* sftp = nullptr,
                                           ClienteDePasta* rede = nullptr);
  // The person keeps the change; an area change is written into its
  // destination. Answers the entry's final path. Queued like undo.
  base::Tarefa<std::string> aceitar(ArquivoDoCheckpoint& arquivo, const Projeto* projeto, Validador contexto = {},
                                    ClienteSftp* sftp = nullptr, ClienteDePasta* rede = nullptr);
  // Every changed, unrestored file of the turn, or none of them.
  base::Tarefa<void> aceitarTodos(CheckpointDoTurno& turno, const Projeto* projeto, Validador contexto = {},
                                  ClienteSftp* sftp = nullptr, ClienteDePasta* rede = nullptr);
  base::Tarefa<void> aceitarHunk(ArquivoDoCheckpoint& arquivo, int hunkId, const Projeto* projeto,
                                 Validador contexto = {}, ClienteSftp* sftp = nullptr, ClienteDePasta* rede = nullptr);
  // Puts one hunk's old lines back; the outcome is answered, not raised,
  // except a failed first review or context.
  base::Tarefa<ResultadoDeRestauracao> restaurarHunk(CheckpointDoTurno& turno, ArquivoDoCheckpoint& arquivo,
                                                     int hunkId, const Projeto* projeto, Validador contexto = {},
                                                     ClienteSftp* sftp = nullptr, ClienteDePasta* rede = nullptr);

  static bool trechoAceito(const ArquivoDoCheckpoint& arquivo, const HunkDoDiff& hunk);
  // SHA-256 of the compact JSON [old start, old lines, new lines].
  static std::string chaveDoTrecho(const HunkDoDiff& hunk);

private:
  friend struct AlvosDoCofre;
  struct Vaga {
    bool liberada = false;
  };
  // One undo or accept at a time in the process: waits for the turn, and
  // `liberarVez` hands it to the next one still waiting.
  base::Tarefa<void> esperarVez();
  void liberarVez();

  void validarContexto(const Validador& contexto) const;
  std::string prepararRaiz(const Validador& contexto) const;
  std::string pastaDoTurno(const std::string& turnoId) const;
  // The turn's journal, checked and private; empty when its folder is gone.
  std::string diarioPronto(const std::string& turnoId, const Validador& contexto) const;
  void anotarDiario(const CheckpointDoTurno& turno, const Validador& contexto) const;
  std::string snapshot(const ArquivoDoCheckpoint& arquivo, const Validador& contexto) const;
  void validarAlvo(const std::string& caminho, const Projeto* projeto, const Validador& contexto) const;

  base::Tarefa<ArquivoParaRevisao> revisarAqui(const ArquivoDoCheckpoint& arquivo, const AlvosDoCofre& alvos);
  base::Tarefa<ResultadoDeRestauracao> rejeitarHunkIsolado(CheckpointDoTurno& turno, ArquivoDoCheckpoint& arquivo,
                                                           const ArquivoParaRevisao& revisao, const HunkDoDiff& hunk,
                                                           const AlvosDoCofre& alvos);
  base::Tarefa<ResultadoDeRestauracao> restaurarAqui(CheckpointDoTurno& turno, const Projeto* projeto,
                                                     OpcoesDeRestauracao opcoes, Validador combinado);

  std::string raiz_;
  bool ocupado_ = false;
  std::deque<std::shared_ptr<Vaga>> fila_;
};

} // namespace zerezi
