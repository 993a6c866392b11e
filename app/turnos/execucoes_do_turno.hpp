#pragma once
// The tool executions of one stream listener: the cycle executor handed to
// the tool loop, the checks that must hold before a tool touches anything,
// and the closing of the executions when the stream ends or is stopped.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/ciclo/ciclo_de_ferramentas.hpp"

namespace zerezi {

class AppState;
class CheckpointRuntimeDoTurno;
struct EntradaDaEscuta;
struct SaidaDoComando;
struct SessaoDeConversa;
struct Tarefa;

// A command's end is confirmed when it did not run, or ended by itself with
// an exit code; a command left waiting, timed out or cut off raises
// CheckpointRuntimeIncompleto "interactive_process_unverified".
void confirmarFimDoComando(const std::optional<SaidaDoComando>& saida);

class ExecucoesDoTurno : public std::enable_shared_from_this<ExecucoesDoTurno> {
public:
  ExecucoesDoTurno(AppState& estado, SessaoDeConversa& sessao, const EntradaDaEscuta& entrada);

  // Request → result; holds these executions alive while a call runs.
  ArgumentosDoCiclo::Executor executorDoCiclo();

  // Starts closing without waiting: executions waiting their turn and every
  // later call fail with EdicaoEncerrada. For a stop.
  void iniciarEncerramento();
  // Starts closing and waits for the started executions, at most
  // `limiteDoEncerramento`; later calls wait for the same result. Raises
  // CheckpointRuntimeIncompleto when they did not all end.
  base::Tarefa<void> encerrar();
  bool encerrando() const { return encerrando_; }

  // Each raises on failure: "account_changed", EdicaoEncerrada (stopped or
  // closing), "project_mismatch" and "files_permission_denied", and for a plan
  // read the translated "A conta mudou durante o envio." after stopping the turn.
  // The file permission is read from the running zone: call them inside an
  // execution (every call and its `conferir` are).
  void validarDonoDoTurno() const;
  void validarExecucaoDaFerramenta() const;
  void validarCofreDoTurno() const;
  void conferirLeituraDoPlano();
  // What an installed coding-agent tool's turn needs from this one: the
  // tools it is lent and, in code mode on a project, the project, the vault
  // check and the checkpoint.
  void prepararRuntimeOficial(ChatOptions& opcoes, const std::vector<FerramentaSpec>& ferramentas);

  std::chrono::milliseconds limiteDoEncerramento{5000};

private:
  base::Tarefa<RespostaFerramenta> executar(PedidoFerramenta pedido);
  base::Tarefa<RespostaFerramenta> noPlano(PedidoFerramenta pedido);
  base::Tarefa<RespostaFerramenta> executarRastreado(PedidoFerramenta pedido);
  base::Tarefa<void> aguardar(base::Cancelamento antecessora);
  base::Tarefa<RespostaFerramenta> corpo(PedidoFerramenta pedido);
  base::Tarefa<RespostaFerramenta> rodarFerramenta(PedidoFerramenta pedido);
  base::Tarefa<RespostaFerramenta> gerarImagem(PedidoFerramenta pedido);
  // rodar_comando on a local project: the files are photographed before and,
  // once the command's end is confirmed, after, into the turn's checkpoint.
  base::Tarefa<RespostaFerramenta> comandoComFotos(PedidoFerramenta pedido);
  // The durable task of a command must be this call's; then its end is awaited.
  base::Tarefa<void> aguardarComandoDoTurno(Tarefa tarefa, std::string comando);
  CheckpointRuntimeDoTurno checkpointRuntime(std::string ferramenta);
  // Writes the task's journal and saves the message at once; nothing
  // without a task run.
  base::Tarefa<void> noDiario(std::function<void(ExecucaoDaTarefa&)> escrever);
  // Announces a step of a call on the event bus, for the conversation, its
  // project and its task; the hooks of the step are waited for.
  base::Tarefa<void> anunciar(TipoEventoZerezi tipo, nlohmann::ordered_json dados) const;
  // Where the call runs, with the turn's checkpoint so far and who keeps it.
  ChamadaDeFerramenta chamada(const std::string& nome) const;
  std::string identidadeDoProjeto() const;
  Message* mensagemViva() const;
  static std::optional<CheckpointDoTurno> checkpointDe(const ExecucaoDaTarefa& execucao);
  // `soProtecao`: the checkpoint so far only protected files, none changed.
  void iniciarExecucaoPorAlteracao(Message& mensagem, bool soProtecao = false) const;
  // Stores the checkpoint in the message's task run (starting one when it
  // has none) and saves the message at once.
  base::Tarefa<void> guardarCheckpoint(CheckpointDoTurno checkpoint, std::string ferramenta);
  // The live session, while it is still this turn's.
  SessaoDeConversa* sessaoViva() const;
  void repintar() const;

  AppState& a_;
  SessaoDeConversa* sessao_;
  base::Cancelamento descartada_;
  Conversation conversa_;
  ProviderProfile perfil_;
  std::string modelo_;
  std::string chave_;
  std::string mensagemId_;
  bool modoPlano_ = false;
  bool codigo_ = false;
  // The person's request the turn answers: their last message.
  std::string pedidoDoTurno_;

  std::string chaveDoDono_;
  std::string contaDasConversas_;
  std::int64_t geracaoDoDono_ = 0;
  std::optional<Projeto> projetoNoInicio_;
  // Where the tools work: the isolated area's copy of the project when the
  // turn has one, else the project itself. Checks and permissions stay on
  // the registered project.
  std::optional<Projeto> projetoDasFerramentas_;
  // The turn's command-checkpoint scope, open while these executions live.
  std::shared_ptr<void> escopoDeComandos_;
  std::shared_ptr<void> abrirEscopoDeComandos(SessaoDeConversa& sessao);

  bool encerrando_ = false;
  base::Cancelamento sinalDeEncerramento_;
  // "Finished" markers of the executions started and not yet ended.
  std::map<std::uint64_t, base::Cancelamento> rastreadas_;
  std::uint64_t proxima_ = 0;
  std::optional<std::pair<std::uint64_t, base::Cancelamento>> ultima_;
  bool encerrou_ = false;
  base::Cancelamento encerrada_;
  std::exception_ptr falhaDoEncerramento_;
};

} // namespace zerezi
