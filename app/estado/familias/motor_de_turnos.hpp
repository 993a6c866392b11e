#pragma once
// What the application state keeps of the chat turns: live sessions per
// conversation, the fallback engine and engine notices, capabilities of the
// providers, web search and the MCP servers of each conversation.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "core/mcp/escolha_mcp.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

class AreaIsoladaDeTarefa;
class ContentPart;
class Conversation;
class Message;
class ProviderProfile;
class RelogioDoTurno;
class SessaoMemoriaProjeto;
struct RotaDeMotor;
struct CadeiaDeGravacoes;
struct EntradaDaEscuta;
struct OutMessage;
struct ResultadoPesquisa;
struct ServidorMcp;

// `enfileirar`: into the conversation's queue; `aguardarConclusao`: the
// task returns when the turn ends, not when it starts; `antesDaPergunta`:
// what an edit deletes, run only once nothing can refuse the entry any more
// (an entry carrying it is refused rather than queued).
struct ModoDeEnvio {
  bool enfileirar = false;
  bool aguardarConclusao = true;
  std::function<base::Tarefa<void>()> antesDaPergunta;
};

// The outcome of handing a message to a conversation.
enum class ResultadoEnvio {
  enviado,
  vazio,
  indisponivel,
  enfileirado,
  enfileiradoEmPausa,
  filaCheia,
  internetDesligada,
  internetIndisponivel,
};

// A turn entry refused; the text is already translated.
class ErroDeEstado : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Why chatting is impossible right now; every text is already translated.
struct MotivoSemConversa {
  std::string titulo;
  std::string detalhe;
  std::optional<std::string> acao; // none when it resolves by itself
};

// A tool call drawn inside the live answer, after `aposTexto` characters of
// the visible text; `id` is "em-curso" for a file being written.
struct FerramentaIntercalada {
  std::int64_t aposTexto = 0;
  std::string ferramenta;
  std::string id;
  std::string rotulo;
};

// An image the service announced during the turn.
struct ImagemEncontrada {
  bool sensivel = false;
  std::string url;
};

// The live generation session of one conversation. Nothing of it is stored:
// the assistant message in the database is the durable state of a turn.
struct SessaoDeConversa {
  SessaoDeConversa();
  ~SessaoDeConversa();
  SessaoDeConversa(const SessaoDeConversa&) = delete;
  SessaoDeConversa& operator=(const SessaoDeConversa&) = delete;

  bool gerando = false;
  bool finalizando = false;
  bool cancelada = false;
  // The live assistant message of the turn, none when idle. The screens read
  // it through MotorDeTurnos::respostaVivaDe, which brings its parts up to date.
  std::unique_ptr<Message> viva;
  // The outcome of the last turn for the conversation list.
  std::optional<TrabalhoNaLista> ultimoDesfecho;
  // Timers of the repaint and the partial save (ids of `relogio`); 0 when none.
  unsigned int temporizadorDePintura = 0;
  unsigned int temporizadorDePersistencia = 0;
  // Text changed while a write was still on its way: the next partial save
  // is timed from when that write lands.
  bool gravacaoParcialAdiada = false;
  // Ends the listener's wait for events (the turn then ends as it stands).
  std::function<void()> sinalPendente;
  // Cancels the listener's reading of the provider stream.
  std::optional<base::Cancelamento> fluxo;
  // Ends the tools the turn started, without waiting for them.
  std::function<void()> encerrarFerramentas;
  // Unused by the turn engine; kept for callers that set it.
  std::function<base::Tarefa<void>()> persistenciaPendente;

  std::optional<std::string> mensagemId;
  // The work area of the running turn under safe editing; none otherwise.
  std::shared_ptr<AreaIsoladaDeTarefa> areaIsolada;
  // The project-memory session of the running coding turn; none otherwise.
  // Its command-checkpoint scope is the turn's.
  std::shared_ptr<SessaoMemoriaProjeto> memoriaDoProjeto;
  // The answer text as the person sees it, and the reasoning, of the turn.
  std::string resposta;
  std::string raciocinio;
  // The parts of `viva` lag behind `resposta` until the next repaint or save.
  bool partesAtrasadas = false;
  std::vector<std::string> ferramentasEmCurso;
  std::vector<FerramentaIntercalada> intercaladas;
  std::optional<std::pair<std::string, std::int64_t>> escrevendoAgora;
  std::vector<ImagemEncontrada> imagensEncontradas;
  std::map<std::string, std::pair<bool, std::string>> origensDasImagens; // url → (3D model, origin)
  // The last answer stream stopped at the provider's output ceiling.
  bool cortada = false;
  // The last answer stream went silent after its text and was closed here.
  bool fechadaPeloGuarda = false;
  int rodadas = 0;
  std::optional<std::int64_t> custoCentavos;
  // Writes of the live message, one after the other.
  std::shared_ptr<CadeiaDeGravacoes> gravacoes;
  // How many times the live message reached the database.
  std::int64_t escritas = 0;
  // Cancelled when the session goes (conversation deleted, owner changed):
  // a turn still running stops touching it.
  base::Cancelamento descartada;
  RelogioDoTurno* relogio = nullptr; // the system clock when none

  void cancelarTemporizadores();
};



// Result of probing an endpoint as the maker's account service (sync/zi_vidu.hpp).
enum class ZuContaDisponibilidade;

struct MedidaDoTexto {
  bool interno = false;
  std::int64_t tokens = 0;
};

class MotorDeTurnos : public FamiliaDoEstado<MotorDeTurnos> {
public:
  MotorDeTurnos();
  ~MotorDeTurnos();

  std::map<std::string, std::unique_ptr<SessaoDeConversa>> sessoes;
  // Answer id → the folder of the isolated area its turn worked in, kept
  // until its changes reach the project.
  std::map<std::string, std::string> areasIsoladas;
  // Conversations being set up for a turn or drained.
  std::set<std::string> _preparando;
  std::set<std::string> _drenando;
  // Notices of conversations whose engine was replaced, for the process.
  std::map<std::string, std::string> avisosDoMotor;
  // Text measures by message id.
  std::map<std::string, MedidaDoTexto> _medidas;

  // Failure texts the turn engine already wrote for the person.
  static std::vector<std::string>& frasesJaLegiveis();
  // Providers whose profiles may leave the list while the application runs.
  static std::set<std::string>& provedoresQueSaemDoAr();
  // Asked before every generation with the turn's provider and model: none
  // lets the turn go on; a route moves it, or refuses it with its text.
  using DesvioDoMotor = std::function<base::Tarefa<std::optional<RotaDeMotor>>(ProviderProfile, std::string)>;
  static DesvioDoMotor& desvioDoMotor();

  // ---- turn entry ----
  // The open conversation (a new one when none is open). Plan-mode refusals
  // and the account-change guard throw ErroDeEstado with the text to show.
  base::Tarefa<ResultadoEnvio> send(std::string texto, std::vector<ContentPart> anexos, ModoDeEnvio modo = {});
  // Any conversation; forwards to send for the open one, and never waits for
  // the turn of another one.
  base::Tarefa<ResultadoEnvio> sendEm(std::string id, std::string texto, std::vector<ContentPart> anexos = {},
                                      ModoDeEnvio modo = {});

  std::optional<MotivoSemConversa> porQueNaoDaParaConversar() const;
  base::Tarefa<void> _tituloProvisorio(Conversation conversa, std::string texto);

  // ---- the turn ----
  // Answers the conversation's last message: `mensagem` was just stored,
  // `base` is answered again when there is none. Completes when the turn is over.
  base::Tarefa<void> _generate(Conversation conversa, std::optional<Message> mensagem, std::optional<Message> base);
  base::Tarefa<void> _generateInterna(Conversation conversa, std::optional<Message> mensagem, Message referencia);
  // Starts a turn nobody waits for; it lives as long as the state.
  void _dispararTurno(base::Tarefa<void> turno, std::string oque);
  // One pass of an answer stream into the session's live message. Ends
  // quietly when the stream ends, is stopped or goes silent after its text;
  // raises the stream's failure otherwise.
  base::Tarefa<void> _escutar(SessaoDeConversa& sessao, EntradaDaEscuta entrada);
  // Ends a turn that failed before its answer began, with a failed message.
  base::Tarefa<void> _failLast(Conversation conversa, std::string texto);
  // Waits (about 10 s at most) until the conversation is free.
  base::Tarefa<bool> _esperarRespostaEncerrar(std::string id);
  // Runs a follow-up job of an answer, pending until it ends.
  void _acompanharFinalizacaoPosResposta(base::Tarefa<void> job, std::string oque);
  std::size_t posRespostaPendentes() const { return posResposta_.emAndamento(); }
  // The title of the desktop notice of an answer that finished unseen.
  static std::string tituloDoAvisoDeResposta(const std::string& rotuloDoModelo, const std::string& titulo);
  // The timers of every turn; tests put their own.
  RelogioDoTurno* relogio = nullptr;

  // ---- sessions ----
  // The open conversation streams.
  bool streaming() const;
  // The person's stop (`pararMissao`) also stops the conversation's long
  // mission, even between two of its cycles.
  void stop(bool pararMissao = false);
  void stopEm(const std::string& id, bool pararMissao = false);
  bool _conversaOcupada(const std::string& id) const;
  bool conversaGerando(const std::string& id) const;
  bool _sessaoOcupada(const std::string& id) const;
  SessaoDeConversa& _sessaoDe(const std::string& id);
  SessaoDeConversa* _sessaoAtual() const;
  std::optional<std::string> streamingMessageId() const;
  // The first conversation, in the order sessions were made, that generates.
  std::optional<std::string> streamingConversaId() const;
  std::optional<std::string> mensagemEmStreamingDe(const std::string& id) const;
  // The live message whatever the session's state; none without one.
  const Message* mensagemViva(const std::string& id) const;
  // The live answer, only while a turn generates or finishes: what the chat
  // page draws. Cheap: the message is kept, never copied.
  const Message* respostaVivaDe(const std::string& id) const;
  std::optional<std::pair<std::string, std::int64_t>> escrevendoAgora() const;
  std::optional<std::pair<std::string, std::int64_t>> escrevendoAgoraDe(const std::string& id) const;
  std::vector<std::pair<std::int64_t, std::string>> ferramentasIntercaladas() const;
  std::vector<std::pair<std::int64_t, std::string>> ferramentasIntercaladasDe(const std::string& id) const;
  std::vector<std::string> nomesDeFerramentasEmCursoDe(const std::string& id) const;
  // Ends the visible live state of a turn; gives back the live message.
  std::unique_ptr<Message> _encerrarEstadoVisual(SessaoDeConversa& sessao);

  // ---- repaint and saving ----
  void _schedulePaint(SessaoDeConversa& sessao);
  void _agendarPersistenciaParcial(SessaoDeConversa& sessao);
  void _enfileirarPersistencia(SessaoDeConversa& sessao, Message& mensagem);
  base::Tarefa<void> _persistirMensagemAgora(SessaoDeConversa& sessao, Message& mensagem);
  void _cancelarTemporizadoresDaSessao(SessaoDeConversa& sessao);
  // Brings the live message's parts up to the answer text.
  static void _atualizarPartesVivas(SessaoDeConversa& sessao);
  // Waits for running turns (10 s at most), then for every queued write.
  base::Tarefa<void> drenarPersistenciaPendente();
  MedidaDoTexto _medidaDoTexto(const Message& mensagem);
  // The largest token estimate of one message's text among the measured ones.
  std::int64_t maiorEstimativaDeTokens() const;

  // ---- engines ----
  // The fallback engine, or none.
  const ProviderProfile* motorDeReserva() const;
  bool conversaSemMotor(const Conversation* conversa) const;
  // Moves a house model to the one of its mode; changes `conversa` before
  // its first wait.
  base::Tarefa<void> _acertarMotorDe(Conversation& conversa, std::optional<bool> modoCodigo = std::nullopt);

  std::optional<std::string> avisoDoMotor(const std::optional<std::string>& id) const;
  void dispensarAvisoDoMotor(const std::string& id);
  std::string rotuloDoModelo(const std::string& model,
                             const std::optional<std::string>& provedorPreset = std::nullopt) const;

  // ---- capabilities ----
  // Sets the account flags of an OpenAI-kind profile from a probe of its
  // address; the profile is changed after the wait, so the caller keeps it alive.
  base::Tarefa<void> detectarCapacidades(ProviderProfile& perfil, std::string chave);
  // The flags after a probe.
  static void aplicarSondagem(ProviderProfile& perfil, ZuContaDisponibilidade d, bool daCasa,
                              const std::string& contaLocal);
  base::Tarefa<void> revisarCapacidades();

  // ---- web search ----
  // Each takes the open conversation when none is given (the blank chat
  // without one).
  bool webPermitidaEm(const Conversation* conversa = nullptr) const;
  std::string modoPesquisaDe(const Conversation* conversa = nullptr) const;
  bool pesquisaLigadaEm(const Conversation* conversa = nullptr) const;
  // The provider searches by itself, a custom search server is chosen, or
  // the account's search can serve.
  bool pesquisaDisponivelEm(const Conversation* conversa = nullptr) const;
  // Whether a message asks for something on the internet that the
  // conversation cannot search: none sends it as usual.
  std::optional<ResultadoEnvio> _bloqueioDePesquisa(const Conversation& conversa, const std::string& texto) const;
  // Stores the message with the card that blocks it, instead of a turn.
  base::Tarefa<void> _registrarBloqueioDePesquisa(Conversation conversa, std::string texto,
                                                  std::vector<ContentPart> partes, ResultadoEnvio resultado);
  base::Tarefa<bool> ativarWebEm(std::string id);
  // The card's "turn it on and search": false, changing nothing, unless the
  // card still answers the last question.
  base::Tarefa<bool> ativarInternetEContinuarEm(std::string id, std::string idDoBloqueio);
  // Raises FalhaPesquisa.
  base::Tarefa<std::vector<ResultadoPesquisa>> _pesquisarInternetNaCasa(std::string consulta, int limite = 6);

  // ---- MCP servers of conversations (by slug) ----
  std::vector<ServidorMcp> servidoresMcpExternos() const;
  bool temMcpParaEscolher() const;
  ContextoMcp contextoMcpDe(const Conversation* conversa = nullptr) const;
  std::vector<std::string> mcpsSelecionadosDe(const Conversation* conversa = nullptr) const;
  std::set<std::string> mcpsCravadosDe(const Conversation* conversa = nullptr) const;
  bool _mcpLegado(const std::string& id) const;
  std::vector<std::string> mcpsAtivosDe(const Conversation* conversa = nullptr) const;
  std::set<std::string> mcpsOferecidosEm(const Conversation* conversa = nullptr) const;
  // None means no restriction; a conversation that cannot be read gets no
  // server at all.
  base::Tarefa<std::optional<std::set<std::string>>> escopoMcpDaConversa(std::string id);
  // At the start of a turn: the active servers stay with the conversation.
  base::Tarefa<void> _cravarMcpsDe(Conversation conversa);
  bool mcpCravadoNaConversa(const Conversation* conversa = nullptr) const;
  std::optional<ServidorMcp> mcpSistemaFixoDe(const Conversation* conversa = nullptr) const;
  // None when done, else the refusal for the person; a refusal stores nothing.
  base::Tarefa<std::optional<std::string>> alternarMcpNaConversa(std::string servidor, bool ligar,
                                                                 const Conversation* conversa = nullptr);
  std::string _textoDaTravaMcp(RecusaTravaMcp recusa, const Conversation* conversa = nullptr) const;
  base::Tarefa<void> limparMcpsDaConversa(const Conversation* conversa = nullptr);
  base::Tarefa<void> _adotarMcpsDaTelaLimpa(std::string id);
  base::Tarefa<std::optional<std::string>> abrirNovaConversaComMcp(std::string servidor);
  // What the system prompt says of the conversation's servers; the runtime's
  // bridge names them "zerezi_<slug>".
  std::string _instrucaoMcpDe(const Conversation& conversa, bool servidorDoRuntime = false) const;

private:
  friend struct Turno;
  const Conversation* _ouAberta(const Conversation* conversa) const;
  RelogioDoTurno& _relogio() const;
  std::vector<std::string> ordemDasSessoes_;
  base::EscopoDeTarefas gravacoes_;
  base::EscopoDeTarefas turnos_;
  base::EscopoDeTarefas posResposta_;
  // Started at the end of a turn and not followed: notices, tray, archive.
  base::EscopoDeTarefas semSeguir_;
};

// The family inside the one state, for callers that include only this header.
MotorDeTurnos& motorDeTurnos(AppState& estado);
const MotorDeTurnos& motorDeTurnos(const AppState& estado);

} // namespace zerezi
