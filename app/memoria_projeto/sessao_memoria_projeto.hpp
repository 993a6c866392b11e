#pragma once
// A project-memory session binds one project's memory to one conversation
// and to the account, account generation, service account and project
// identity in force when it opened; the first check that fails makes it
// invalid for good. The coordinator opens sessions and keeps, per account
// and project, the pending proposal, the last update and a notice.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

class AppState;
class CheckpointsGitProjeto;
class ClienteSsh;
class ComandoProjeto;
class Message;
struct EscopoCheckpointComando;

// The preferences a project keeps per local account.
inline constexpr const char* kPreferenciaAutomatica = "automatica";
inline constexpr const char* kPreferenciaCheckpoints = "checkpoints";

// The key the coordinator keeps entries under: account, NUL, catalogue identity.
std::string chaveDaMemoriaProjeto(const std::string& conta, const std::string& identidade);

class SessaoMemoriaProjeto : public std::enable_shared_from_this<SessaoMemoriaProjeto> {
public:
  SessaoMemoriaProjeto(AppState& estado, Conversation conversa, Projeto projeto);
  ~SessaoMemoriaProjeto();
  SessaoMemoriaProjeto(const SessaoMemoriaProjeto&) = delete;
  SessaoMemoriaProjeto& operator=(const SessaoMemoriaProjeto&) = delete;

  std::string chave() const;
  bool valida();
  bool podeEscrever() { return valida(); }
  std::map<std::string, bool> preferencias() const;

  // "project_memory_identity_changed" once the session no longer holds.
  void validar();
  // validar, then the authorised write scope in force.
  void validarIO();
  void validarEscrita();
  base::Tarefa<void> autorizar();
  // `turno`: the answer whose end this writes for; a yes given to that turn
  // for the project root is not asked again.
  base::Tarefa<void> escrever(std::function<base::Tarefa<void>()> acao, std::string turno = "");
  base::Tarefa<void> preferencia(std::string chave, bool valor);
  base::Tarefa<void> aplicar(PropostaMemoriaProjeto proposta);
  base::Tarefa<std::string> contexto(bool injetarAgentsMd);
  // After a finished coding turn: journal entry, git checkpoint, block update.
  base::Tarefa<void> concluir(Message mensagem);
  // A continuity summary message into today's journal.
  base::Tarefa<void> salvarResumo(Message mensagem);
  EscopoCheckpointComando escopoDeComandos(std::string turno, bool automatico = false);

  const Conversation& conversa() const { return conversa_; }
  const Projeto& projeto() const { return projeto_; }
  const std::string& conta() const { return conta_; }
  std::int64_t geracaoConta() const { return geracaoConta_; }
  const std::optional<std::string>& contaServico() const { return contaServico_; }
  MemoriaProjeto& memoria() const { return *memoria_; }
  ComandoProjeto& comando() const { return *comando_; }
  CheckpointsGitProjeto& git() const { return *git_; }
  std::shared_ptr<CheckpointsGitProjeto> gitCompartilhado() const { return git_; }

  // Set once by CoordenadorMemoriaProjeto::abrir.
  void _montar(std::shared_ptr<ClienteSftp> sftp, std::shared_ptr<ClienteSsh> ssh);
  base::Tarefa<void> _concluirAutorizado(Message mensagem);
  base::Tarefa<void> _aplicarAutorizado(PropostaMemoriaProjeto proposta);
  base::Tarefa<bool> _temRepositorioGit();
  std::optional<std::string> _arquivoPortavel(const std::string& caminho) const;

private:
  AppState& estado_;
  Conversation conversa_;
  Projeto projeto_;
  std::string conta_;
  std::int64_t geracaoConta_ = 0;
  std::optional<std::string> contaServico_;
  // Held for the session's life: the memory only observes it.
  std::shared_ptr<ClienteSftp> sftp_;
  std::unique_ptr<MemoriaProjeto> memoria_;
  std::unique_ptr<ComandoProjeto> comando_;
  std::shared_ptr<CheckpointsGitProjeto> git_;
  bool invalidada_ = false;
};

class CoordenadorMemoriaProjeto : public base::Ouvivel {
public:
  static CoordenadorMemoriaProjeto& instance();

  // Fails with "project_executor_unavailable" for a local project of another
  // device or an SSH project without an SFTP connection.
  base::Tarefa<std::shared_ptr<SessaoMemoriaProjeto>> abrir(AppState& estado, Conversation conversa, Projeto projeto);
  void avisar() { notifyListeners(); }
  // Forgets every entry (signing out, tests).
  void limpar();

  std::map<std::string, PropostaMemoriaProjeto> propostas;
  std::map<std::string, std::optional<std::int64_t>> atualizadoEm;
  std::map<std::string, std::string> avisos;
};

// Every span from the managed block's start marker to the nearest end marker
// (or the text's end) removed, then trimmed.
std::string guiaSemMemoriaGerenciada(const std::string& texto);
// The same labels the session writes into the block: pt, ja, else en.
std::string _rotuloDaSessao(const char* pt, const char* en, const char* ja);
// One short fact: cleaned, code blocks omitted, on one line, at most `maximo`.
std::string _fatoDaSessao(const std::string& texto, std::size_t maximo);

} // namespace zerezi
