#pragma once
// Command checkpoints: a turn's scope, the ticket a command waits under
// until its exit status is seen, and the capture of what it changed. Before
// the command the project's work tree is saved as a private commit
// (SnapshotsProjeto); after it, every file that differs from that commit
// goes into the vault as a turn checkpoint, tied to the command by a small
// record in `<support>/command-checkpoints/<scope key>/<id>.json`.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/checkpoints/snapshots_projeto.hpp"

namespace zerezi {

class Checkpoints;
class Store;
struct Projeto;
struct ResultadoDeRestauracao;
using Bytes = std::vector<std::uint8_t>;

// The command-checkpoint scope of one turn, or of a look at a conversation's
// checkpoints ("consulta-<conversation>").
struct EscopoCheckpointComando {
  std::string turno;
  std::string conversa;
  // The local account, trimmed and lower-cased.
  std::string conta;
  std::int64_t geracao = 0;
  // The absolute root of the project (on its SSH host when `remoto`) and its
  // catalogue identity.
  std::string pastaDoProjeto;
  std::string identidadeDoProjeto;
  // A project on an SSH host: git runs there over the conversation's
  // connection and files go through its SFTP channel.
  bool remoto = false;
  // Throws "project_memory_identity_changed" once the scope no longer holds.
  std::function<void()> validar;
  // Still valid and, for a turn's scope, checkpoints still wanted.
  std::function<bool()> autorizado;
  std::function<base::Tarefa<void>()> autorizar;
  // The project's git store: it observes HEAD, branch and index around a
  // command and registers the git checkpoint of a capture.
  std::shared_ptr<CheckpointsGitProjeto> git;
  // The project's git checkpoint of a capture (bound to `git`): its JSON,
  // or none.
  std::function<base::Tarefa<std::optional<std::string>>(CheckpointDoTurno, std::string chave,
                                                         std::string descricao)>
      registrar;

  // SHA-256 of the account, NUL and the project identity: names the folder.
  std::string chave() const;
  // `validar`, then a non-empty account and `autorizado`, else
  // "command_checkpoint_not_authorized".
  void conferir() const;

  // The scope of a local or SSH project with the account and generation of
  // the settings now; `automatico` also follows the project's checkpoints
  // preference.
  static EscopoCheckpointComando deProjeto(Store& store, std::string turno, std::string conversa,
                                           const Projeto& projeto, bool automatico);
  // `registrar` over a project's git store: a failed registration is logged
  // and costs the capture its git point, never the command's undo.
  static std::function<base::Tarefa<std::optional<std::string>>(CheckpointDoTurno, std::string, std::string)>
  registrarNoGit(std::shared_ptr<CheckpointsGitProjeto> git, std::function<bool()> autorizado, std::string conversa);
};

struct TicketCheckpointComando {
  EscopoCheckpointComando escopo;
  std::string id; // 64 hex digits; the end marker's id
  std::string comando; // the key it waits under
  std::string baseline; // the snapshot commit
  SnapshotDoProjeto snapshot;
  EstadoGitObservado estadoGit;
};

struct RegistroCheckpointComando {
  std::string id;
  CheckpointDoTurno checkpoint;
};

class CheckpointsComandos {
public:
  static constexpr std::size_t kMaximoPendentes = 100;
  static constexpr std::size_t kMaximoNomes = 100;
  static constexpr std::size_t kMaximoRegistro = 262144;
  static constexpr std::size_t kMaximoTotal = 33554432;
  static CheckpointsComandos& instance();

  void abrirEscopo(EscopoCheckpointComando escopo);
  std::optional<EscopoCheckpointComando> encerrarEscopo(const std::string& turno);
  // The open scope's check, and the running work's write scope; raises when
  // either no longer holds.
  void validarEscopo(const std::string& turno);

  base::Tarefa<std::optional<TicketCheckpointComando>> antes(std::string comando, std::string turno,
                                                             std::optional<std::string> pasta,
                                                             std::optional<SnapshotDoProjeto> snapshot);
  // Never fails.
  base::Tarefa<void> finalizarComando(std::string comando);
  base::Tarefa<std::optional<RegistroCheckpointComando>> concluir(TicketCheckpointComando ticket);
  std::size_t pendentes() const { return pendentes_.size(); }

  // The captured checkpoints of the scope's account and project, at most 100.
  base::Tarefa<std::vector<RegistroCheckpointComando>> listar(EscopoCheckpointComando escopo);
  // Puts the files of one back as they were before its command; a file
  // changed since the command is never overwritten.
  base::Tarefa<ResultadoDeRestauracao> restaurar(EscopoCheckpointComando escopo, std::string id);

  // The vault the captures go to; the process's own when none.
  void usarCofre(Checkpoints* cofre) { cofre_ = cofre; }

  // The folder of a scope's records.
  static std::string raiz(const EscopoCheckpointComando& escopo, bool criar = true);

private:
  Checkpoints& cofre() const;
  // On the SSH host (checkpoints_comandos_remotos.cpp).
  base::Tarefa<std::optional<EstadoGitObservado>> observarRemoto(const EscopoCheckpointComando& escopo);
  base::Tarefa<std::string> baselineRemota(const EscopoCheckpointComando& escopo, std::string referencia);
  base::Tarefa<std::optional<RegistroCheckpointComando>> concluirRemoto(TicketCheckpointComando ticket);
  base::Tarefa<ResultadoDeRestauracao> restaurarRemoto(EscopoCheckpointComando escopo,
                                                       RegistroCheckpointComando registro);
  base::Tarefa<std::optional<TicketCheckpointComando>> pedirTicket(std::string comando, std::string turno,
                                                                   std::optional<std::string> pasta,
                                                                   std::optional<SnapshotDoProjeto> snapshot);
  void esquecer(const TicketCheckpointComando& ticket);
  base::Tarefa<void> gravar(const TicketCheckpointComando& ticket, std::string estado,
                            std::optional<std::string> checkpoint = std::nullopt,
                            std::optional<std::string> ponto = std::nullopt);
  base::Tarefa<std::optional<RegistroCheckpointComando>> concluirAutorizado(TicketCheckpointComando ticket);
  base::Tarefa<std::vector<std::string>> nomes(const TicketCheckpointComando& ticket);
  base::Tarefa<std::optional<Bytes>> antesDoComando(const TicketCheckpointComando& ticket, std::string nome);
  base::Tarefa<ResultadoDeRestauracao> restaurarAutorizado(EscopoCheckpointComando escopo, std::string id);
  base::Tarefa<void> persistirRestauracao(const EscopoCheckpointComando& escopo, const RegistroCheckpointComando& r);

  Checkpoints* cofre_ = nullptr;
  std::map<std::string, EscopoCheckpointComando> escopos_;
  std::map<std::string, TicketCheckpointComando> pendentes_;
};

// Whether what an AI command changes in `projeto` can be undone afterwards:
// a project of this device always can (its turn photographs the files); an
// SSH host tells only when a command runs there.
enum class DesfazerDeComandos { sim, nao, incerto };
DesfazerDeComandos desfazerDeComandosEm(Store& store, const std::optional<Projeto>& projeto);
// The same for the open project; what the screens ask before they say
// "Não há desfazer.".
DesfazerDeComandos desfazerDeComandosNoProjetoAtual();

// Opens the command-checkpoint scope of a turn on a local or SSH project and
// closes it when the answer lets go; none when the turn runs without (no
// local account, checkpoints turned off for the project, a LAN folder).
std::shared_ptr<void> abrirEscopoDeComandosDoTurno(Store& store, std::string turno, std::string conversa,
                                                   const std::optional<Projeto>& projeto);
// The same for a scope already built (the project memory's session gives
// one); none when it does not open.
std::shared_ptr<void> abrirEscopoDeComandosDoTurno(EscopoCheckpointComando escopo);

} // namespace zerezi
