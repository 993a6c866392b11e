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
#include <vector>

#include "app/estado/familia.hpp"
#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

class ContentPart;
class Conversation;
class Message;
class ProviderProfile;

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

// The live generation session of one conversation.
struct SessaoDeConversa {
  SessaoDeConversa();
  ~SessaoDeConversa();
  SessaoDeConversa(const SessaoDeConversa&) = delete;
  SessaoDeConversa& operator=(const SessaoDeConversa&) = delete;

  bool gerando = false;
  bool finalizando = false;
  bool cancelada = false;
  std::unique_ptr<Message> viva; // the answer being streamed, none when idle
  std::optional<TrabalhoNaLista> ultimoDesfecho;
  // GLib sources of the repaint and the partial-save timers; 0 when none.
  unsigned int temporizadorDePintura = 0;
  unsigned int temporizadorDePersistencia = 0;
  // Completes whoever waits for the turn's end.
  std::function<void()> sinalPendente;
  // Cancels the provider stream of the running turn.
  std::optional<base::Cancelamento> fluxo;
  // Ends the tools the turn started, without waiting for them.
  std::function<void()> encerrarFerramentas;
  // A partial save that is due; drained at shutdown.
  std::function<base::Tarefa<void>()> persistenciaPendente;

  void cancelarTemporizadores();
};

// The place of a conversation, for its MCP servers.
enum class ContextoMcp { chat, projetoLocal, projetoRemoto };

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

  // ---- turn entry ----
  // The open conversation (a new one when none is open). Plan-mode refusals
  // and the account-change guard throw ErroDeEstado with the text to show.
  base::Tarefa<ResultadoEnvio> send(std::string texto, std::vector<ContentPart> anexos, bool enfileirar = false,
                                    bool aguardarConclusao = true);
  // Any conversation; forwards to send for the open one, and never waits for
  // the turn of another one.
  base::Tarefa<ResultadoEnvio> sendEm(std::string id, std::string texto, std::vector<ContentPart> anexos = {},
                                      bool enfileirar = false, bool aguardarConclusao = true);
  std::optional<MotivoSemConversa> porQueNaoDaParaConversar() const;

  // ---- sessions ----
  // The open conversation streams.
  bool streaming() const;
  void stop();
  void stopEm(const std::string& id, bool pararMissao = false);
  bool _conversaOcupada(const std::string& id) const;
  // Runs every pending partial save now, for at most 10 s.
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

  // ---- MCP servers of conversations (by slug) ----
  ContextoMcp contextoMcpDe(const Conversation* conversa = nullptr) const;
  std::vector<std::string> mcpsSelecionadosDe(const Conversation* conversa = nullptr) const;
  std::set<std::string> mcpsCravadosDe(const Conversation* conversa = nullptr) const;
  std::vector<std::string> mcpsAtivosDe(const Conversation* conversa = nullptr) const;
  std::set<std::string> mcpsOferecidosEm(const Conversation* conversa = nullptr) const;
  // None means no restriction.
  base::Tarefa<std::optional<std::set<std::string>>> escopoMcpDaConversa(std::string id);
  // None when done, else the refusal for the person; a refusal stores nothing.
  base::Tarefa<std::optional<std::string>> alternarMcpNaConversa(std::string servidor, bool ligar,
                                                                 const Conversation* conversa = nullptr);
  base::Tarefa<void> limparMcpsDaConversa(const Conversation* conversa = nullptr);
  base::Tarefa<void> _adotarMcpsDaTelaLimpa(std::string id);

private:
  const Conversation* _ouAberta(const Conversation* conversa) const;
};

} // namespace zerezi
