#pragma once
// Long missions: multi-cycle autonomous work on a conversation. The registry
// keeps one mission per conversation in the missions file; what this
// application does not use of a stored mission is written back untouched.
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/registros/valor_json.hpp"
#include "llm/falha_operacional/falha_operacional.hpp"

namespace zerezi {

class Store;
class Message;
class ExecucaoDaTarefa;

enum class EstadoMissaoLonga {
  ativa,
  aguardandoTarefa,
  aguardandoRede,
  aguardandoSsh,
  aguardandoContinuacao,
  pausada,
  concluida,
  limiteAtingido,
  parada
};

const char* nomeDoEstadoDaMissao(EstadoMissaoLonga estado);

// ---- mission records ----
// The failure classifier's kind and recovery (llm/entorno) are stored by
// their value names.

// A point the mission reached: a new cycle, or a new safe point.
struct MarcoDaMissaoLonga {
  std::int64_t quando = 0;
  std::int64_t ciclo = 0;
  bool checkpoint = false;
  nlohmann::ordered_json toJson() const;
  bool operator==(const MarcoDaMissaoLonga&) const = default;
};

// A durable background task a mission waits or waited for.
struct TarefaDaMissao {
  std::string id;
  std::int64_t iniciadaEm = 0;
  std::optional<std::int64_t> terminouEm;
  std::optional<bool> ok;
  std::string resumo;
  bool pendente() const { return !terminouEm; }
  TarefaDaMissao concluir(std::int64_t quando, std::string resumoFinal, bool deuCerto) const;
  nlohmann::ordered_json toJson() const;
  // Raises std::invalid_argument for a field of the wrong kind.
  static TarefaDaMissao fromJson(const nlohmann::ordered_json& j);
  bool operator==(const TarefaDaMissao&) const = default;
};

struct FalhaDaMissao {
  std::int64_t em = 0;
  std::string motivo;
  std::string codigo;
  TipoFalhaOperacional tipo = TipoFalhaOperacional::desconhecida;
  AcaoRecuperacaoOperacional acao = AcaoRecuperacaoOperacional::encerrarFalha;
  nlohmann::ordered_json toJson() const;
  // Raises std::invalid_argument for a field of the wrong kind.
  static FalhaDaMissao fromJson(const nlohmann::ordered_json& j);
  bool operator==(const FalhaDaMissao&) const = default;
};

struct MissaoLonga {
  static constexpr std::size_t kMaximoDeMarcos = 360;
  static constexpr std::size_t kMaximoDeFalhas = 20;

  std::string id;
  std::string conversaId;
  std::string pedido;
  std::string provedorId;
  std::string modelo;
  std::int64_t iniciadaEm = 0;
  std::int64_t atualizadaEm = 0;
  EstadoMissaoLonga estado = EstadoMissaoLonga::pausada;
  std::int64_t ciclo = 0;
  std::vector<std::string> plano;
  std::string ultimaMensagemId;
  std::string ultimoCheckpoint;
  std::vector<MarcoDaMissaoLonga> marcos; // oldest first
  std::string proximoPasso;
  std::string executor;
  std::string projetoId;
  std::string executorId;
  std::optional<std::int64_t> orcamentoMaximoCentavos;
  std::int64_t custoCentavos = 0;
  std::string assinaturaProgresso;
  std::int64_t repeticoesSemProgresso = 0;
  std::vector<FalhaDaMissao> falhas; // oldest first
  std::vector<TarefaDaMissao> tarefas;

  // ativa or waiting for a task, the network or SSH.
  bool emAndamento() const;
  // Elapsed milliseconds: up to `agora` (the clock when not given) while the
  // mission runs, up to its last change otherwise.
  std::int64_t duracao(std::optional<std::int64_t> agora = std::nullopt) const;
  // The window may close without cutting a running cycle short.
  bool podeFecharComSeguranca() const;
  // Run at every write: a milestone for a new cycle or a new checkpoint.
  void _registrarMarco();

  // Raises std::invalid_argument for a field of the wrong kind.
  static MissaoLonga fromJson(const nlohmann::ordered_json& j);
  nlohmann::ordered_json toJson() const;
  bool operator==(const MissaoLonga&) const = default;

private:
  ValorJson guardado_; // the stored keys this build does not read
  // Where the last milestone was taken; never written, so reading the file
  // adds no milestone.
  std::string checkpointDoUltimoMarco_;
  std::int64_t cicloDoUltimoMarco_ = 0;
};
// ---- end of the mission records ----

enum class ComportamentoPerdaMissao { pausar, aguardar };

// The mission settings, read anew at each use.
struct PoliticaMissaoLonga {
  bool missoesAtivas = true;
  bool continuarAutomaticamente = true;
  std::chrono::milliseconds duracaoMaxima{std::chrono::minutes(480)};
  // Missions in progress at once; every use clamps it to 1..32.
  int maximoSimultaneas = 4;
  ComportamentoPerdaMissao perdaDeRede = ComportamentoPerdaMissao::aguardar;
  ComportamentoPerdaMissao perdaDeSsh = ComportamentoPerdaMissao::aguardar;
  std::int64_t orcamentoCentavos = 0;

  static PoliticaMissaoLonga daLoja(const Store& store);
};

// What to do after a cycle, a wait or a restart.
struct DecisaoDaMissao {
  MissaoLonga missao;
  bool continuar = false;
  std::chrono::milliseconds atraso{0};
};

enum class EstadoRevisaoRegressao { aguardando, aprovada, descartada, retirada };

// A sanitised failure family made from a poorly rated answer of a mission:
// never the request, the answer or the ids in the clear.
struct CenarioRegressaoMissao {
  std::string id;
  std::string origemHash;
  std::string motivo;
  std::string cenario;
  std::string estadoResposta;
  std::string estadoMissao;
  std::int64_t ciclo = 0;
  bool temCheckpoint = false;
  std::vector<std::string> codigosFalha;
  std::int64_t tarefasDuraveis = 0;
  std::int64_t criadoEm = 0;
  std::int64_t atualizadoEm = 0;
  EstadoRevisaoRegressao estado = EstadoRevisaoRegressao::aguardando;

  CenarioRegressaoMissao revisar(std::int64_t agora, EstadoRevisaoRegressao novo) const;
  nlohmann::ordered_json toJson() const;
  // None for a record without an id or an origin hash.
  static std::optional<CenarioRegressaoMissao> fromJson(const nlohmann::ordered_json& j);
};

// A cycle refused for a reason the person must act on (the mission is
// already saved as paused with it).
class ErroDeEstadoDaMissao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class MissoesLongas : public base::Ouvivel {
public:
  static MissoesLongas& instance();

  base::Tarefa<void> carregar();
  // Completes when the last save has reached the disk (awaited at shutdown).
  base::Tarefa<void> salvamentoPendente();
  bool carregado() const { return carregado_; }

  // Newest change first.
  std::vector<MissaoLonga> tudo() const;
  std::optional<MissaoLonga> daConversa(const std::string& conversaId) const;
  // Missions in progress.
  int emAndamento() const;
  // Whether a coding turn of the conversation may start a cycle now (the
  // queues ask before starting one).
  bool podeIniciarCiclo(const std::string& conversaId, const PoliticaMissaoLonga& politica) const;

  // Before a coding turn: continues the conversation's mission in progress or
  // starts a new one; none when missions are off or no slot is free. Raises
  // ErroDeEstadoDaMissao with the pause reason when the project or executor changed.
  base::Tarefa<std::optional<MissaoLonga>> iniciarCiclo(std::int64_t agora, std::string conversaId,
                                                        std::string rotuloExecutor, std::string executorId,
                                                        std::string modelo, std::string pedido,
                                                        std::vector<std::string> criterios,
                                                        PoliticaMissaoLonga politica, std::string projetoId,
                                                        std::string provedorId);
  // After a coding turn, given its final answer: the mission's next state and
  // whether it goes on by itself. `acoesMateriais` counts the answer's actions
  // that change something (the caller knows which tools do). `falhaDoTurno`,
  // the failure that ended the turn when the caller still holds it, is judged
  // by its kind and status; otherwise the answer's error text is. None
  // without a mission.
  base::Tarefa<std::optional<DecisaoDaMissao>> concluirCiclo(std::int64_t agora, std::string conversaId,
                                                             std::optional<std::int64_t> custoCentavos,
                                                             Message mensagem, PoliticaMissaoLonga politica,
                                                             std::size_t acoesMateriais,
                                                             std::exception_ptr falhaDoTurno = nullptr);
  // Told when a mission's answer ended without a verifiable proof (start-up
  // reports it); the record is none when the answer carried none.
  std::function<void(const ExecucaoDaTarefa* execucao, std::size_t acoesMateriais)> aoTerminarSemComprovante;

  // A durable task a mission in progress waits for (`agora` in ms since the
  // epoch), and its end; true when the mission has no other task pending.
  base::Tarefa<void> registrarTarefa(std::int64_t agora, std::string conversaId, std::string tarefaId);
  base::Tarefa<bool> concluirTarefa(std::int64_t agora, std::string conversaId, std::string resumo, bool ok,
                                    std::string tarefaId);

  // Pauses the conversation's mission in progress with the reason (stored as
  // given); false when it has none going.
  base::Tarefa<bool> pausar(std::string conversaId, std::string motivo);

  // Before an automatic continuation: pauses or marks a limit when the
  // policy or the mission's time or budget say so; none without a mission
  // in progress.
  base::Tarefa<std::optional<DecisaoDaMissao>> validarEsperaDeInfraestrutura(std::int64_t agora, std::string conversaId,
                                                                            PoliticaMissaoLonga politica);
  // After a restart, given the newest answer with a resume point: the same
  // limits, then the mission goes on from that answer after the delay its
  // failure asks for (waiting for the network or SSH when that was lost).
  base::Tarefa<std::optional<DecisaoDaMissao>> prepararRetomadaAposReinicio(std::int64_t agora, std::string conversaId,
                                                                           Message mensagem,
                                                                           PoliticaMissaoLonga politica);
  // The final step of a turn failed after its answer: the mission waits for
  // the person, whatever its state, and the answer's cost is kept.
  base::Tarefa<void> registrarFalhaDeFinalizacao(std::int64_t agora, std::string conversaId,
                                                 std::optional<std::int64_t> custoCentavos, Message mensagem,
                                                 std::string texto);

  // ---- regression scenarios ----
  // `avaliacao` is "up" or "down"; `motivo` the reason code of a "down".
  base::Tarefa<void> registrarFeedbackParaRegressao(std::int64_t agora, std::string avaliacao,
                                                    std::string conversaId, std::string estadoResposta,
                                                    std::string mensagemId, std::string motivo);
  // True when a scenario awaiting review was approved or discarded.
  base::Tarefa<bool> revisarRegressao(std::int64_t agora, bool aprovar, std::string cenarioId);
  // Newest change first.
  std::vector<CenarioRegressaoMissao> regressoes() const;
  std::vector<CenarioRegressaoMissao> aguardandoRevisao() const;
  // The diagnostics export's summary of every mission: no ids, no texts.
  nlohmann::ordered_json resumoSanitizado() const;
  // ---- end of the regression block ----

  // The text cut to n UTF-16 units, with "…" when it was longer.
  static std::string _cortar(std::string_view texto, std::size_t n);
  // ---- driven from a paired device or the goal card ----
  // Stops the conversation's mission in any state, the reason kept as the
  // next step; nothing without a mission.
  base::Tarefa<void> parar(std::string conversaId, std::string motivo);
  // The mission's request, white space collapsed and cut at 2,000
  // characters; nothing when it is blank or the same.
  base::Tarefa<void> atualizarObjetivo(std::string conversaId, std::string objetivo);
  // A mission that still names the conversation's project by its old
  // reference takes the project's id; nothing otherwise.
  base::Tarefa<void> migrarProjetoLegado(std::string antigo, std::string conversaId, std::string novo);
  // ---- end of the paired device's block ----

  // Tests keep the file in their own folder.
  void definirPastaParaTestes(std::string pasta);
  std::string caminhoDoArquivo() const;

private:
  // One write of the whole registry, after the writes queued before it.
  base::Tarefa<void> _persistir();
  // Reads the records of a decoded file one by one; gives the positions of
  // those it had to leave out, each with why.
  std::vector<std::string> _lerRegistros(const nlohmann::ordered_json& arquivo);
  // The limits in order; true when one applied (the mission changed).
  static bool _aplicarLimites(MissaoLonga& m, std::int64_t agora, const PoliticaMissaoLonga& politica);
  // Saves, notifies and gives the decision not to go on.
  base::Tarefa<DecisaoDaMissao> _pararAqui(const MissaoLonga& m);
  // Keeps the failure (when there is an error text) among the 20 newest,
  // then saves and notifies like _pararAqui.
  base::Tarefa<DecisaoDaMissao> _registrarFalha(MissaoLonga& m, const std::string& erro, std::int64_t agora,
                                                const FalhaOperacional& falha);
  // The failed cycle with a safe point: waits, retries or pauses.
  base::Tarefa<DecisaoDaMissao> _decidirFalhaRecuperavel(MissaoLonga& m, const ExecucaoDaTarefa& execucao,
                                                         const std::string& erro, std::exception_ptr falhaDoTurno,
                                                         std::int64_t agora, const PoliticaMissaoLonga& politica);

  std::map<std::string, MissaoLonga> missoes_;
  std::vector<CenarioRegressaoMissao> regressoes_; // in the order they were made
  // Each mission as last written and its encoded text, touched only by the
  // write in progress: a mission that did not change is not encoded again.
  std::map<std::string, std::pair<MissaoLonga, std::string>> textosGravados_;
  std::string pastaDeTestes_;
  std::string arquivoInvalido_;
  banco::Fila gravacoes_;
  bool carregado_ = false;
};

} // namespace zerezi
