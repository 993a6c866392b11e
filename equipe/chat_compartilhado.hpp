#pragma once
// AI chats shared with a team: every member's device keeps the team room as
// an ordinary local conversation, follows the room that is open on screen,
// takes turns in the room's queue so the asking member's computer answers,
// and follows the team inbox for sharings stopped, revoked or reopened.
// One instance per process, on the main loop; no locks.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class Db;
class Message;
class Store;
class ContentPart;
class MiniaturasCompartilhadas;
class WebSource;
class AcaoDaIa;

// The live state of one shared AI room, rebuilt from each room response.
struct EstadoDaConversaDeTodos {
  nlohmann::json sala = nlohmann::json::object();
  std::vector<nlohmann::json> fila;
  std::vector<nlohmann::json> presenca; // each with "ate_local_ms" added
  nlohmann::json leituras = nlohmann::json::object();
  std::int64_t seq = 0;
  std::set<std::string> recursos;
  std::optional<std::string> primeiraNaoLida; // local id, for the unread divider
  std::int64_t naoLidas = 0;
  bool marcadorFeito = false;
  std::set<std::string> respostasEscrevendo;

  std::vector<nlohmann::json> pessoas() const;
  std::vector<nlohmann::json> presencaViva(std::int64_t agoraMs) const;
  std::vector<std::string> digitando(std::int64_t agoraMs) const;
  std::vector<std::string> gravando(std::int64_t agoraMs) const;
  const nlohmann::json* rodando() const;
  bool iaEscrevendo() const;
};

class ChatCompartilhado : public base::Ouvivel {
public:
  static ChatCompartilhado& instance();
  ChatCompartilhado();
  ~ChatCompartilhado() override;

  // What the service needs of the application, which sits above this layer;
  // the state fills it when it is built and empties it before it goes.
  // Without it nobody counts as signed in and nothing is sent or written.
  struct Ganchos {
    Db* db = nullptr;
    Store* store = nullptr;
    // The signed-in person's account id and name; empty when signed out.
    std::function<std::pair<std::string, std::string>()> pessoa;
    std::function<std::string()> email;
    // The account the state's work started under (queues, owner, account).
    std::function<std::string()> contexto;
    // The open conversation's id, none when none is open.
    std::function<std::optional<std::string>()> conversaAberta;
    // Calls the function on every change of the application state; the
    // answer removes the listener.
    std::function<std::function<void()>(std::function<void()>)> ouvirApp;
    std::function<void()> notificarApp;
    // Ids of the conversations in the application's list, in its order.
    std::function<std::vector<std::string>()> idsDasConversas;
    std::function<base::Tarefa<bool>(std::string id)> apagarConversa;
    std::function<base::Tarefa<void>(std::string id)> recarregarConversaExterna;
    std::function<base::Tarefa<void>()> atualizarConversas;
    std::function<base::Tarefa<void>(std::string id, std::string titulo)> renomear;
    std::function<base::Tarefa<void>(std::string id, std::optional<std::vector<std::string>> mcps,
                                     std::optional<std::string> modelo, std::optional<std::string> raciocinio,
                                     std::optional<std::string> web)>
        ajustarConversa;
    // Marks the prompt completed, runs a normal turn of the local
    // conversation and answers the new assistant message.
    std::function<base::Tarefa<std::optional<Message>>(Conversation, Message)> gerarPedido;
    // The reply being generated in the conversation right now, if any.
    std::function<std::optional<Message>(std::string conversaId)> respostaViva;
    // {mcps, web, thinking} of a conversation.
    std::function<nlohmann::json(const Conversation&)> ajustesDaConversa;
    struct Provedor {
      std::string id;
      std::string baseUrl;
      std::string modelo;
    };
    // The account-service provider and the active provider.
    std::function<std::optional<Provedor>()> provedorDaConta;
    std::function<std::optional<Provedor>()> provedorAtivo;
    // A provider's key (AppState.keyOf).
    std::function<base::Tarefa<std::string>(std::string provedorId)> chaveDe;
    // The folders holding media this app made or saved itself (images of
    // tools, the library's, generated ones); only files under them go out.
    std::function<std::vector<std::string>()> pastasDeMidia;
    // A private medium of the account with its key (the video cover); none
    // on failure.
    std::function<base::Tarefa<std::optional<std::string>>(std::string fonte)> baixarMidiaPrivada;
    // Stores a message of a room's conversation and shows it when open.
    std::function<base::Tarefa<void>(Message)> gravar;
  };
  void usar(Ganchos ganchos);
  const Ganchos& ganchos() const { return ganchos_; }

  // Time and waits; tests drive a clock of their own.
  struct Relogio {
    std::function<std::int64_t()> agoraMs;
    std::function<base::Tarefa<void>(std::chrono::milliseconds)> esperar;
  };
  void usarRelogio(Relogio relogio);
  std::int64_t agoraMs() const;
  base::Tarefa<void> esperar(std::chrono::milliseconds quanto) const;

  // ---- start, rooms and the live poll ----
  // Starts once: restores the links, follows the open conversation and the
  // team inbox. Not awaited by its caller.
  base::Tarefa<void> ligar();
  bool ligado() const { return ligado_; }
  // Back to the start values, every loop ended (tests; the end of the state).
  void reiniciarParaTeste();

  std::optional<std::string> salaDe(const std::string& conversaId) const;
  // The signed-in person as {id, nome} (empty texts when signed out).
  nlohmann::json eu() const;
  // The account key of the per-account maps: the signed-in id or "".
  std::string chaveDaConta() const;

  base::Tarefa<void> sincronizar(std::string sala);
  const EstadoDaConversaDeTodos* estadoDe(const std::string& conversaId) const;
  const EstadoDaConversaDeTodos* estadoDeSala(const std::string& sala) const;
  void registrarOrigem(const std::string& conversaId, const std::string& sala);
  void digitando(const std::string& conversaId);
  // The same for a room already known (the chat page's typing signal).
  void digitandoNaSala(const std::string& sala);
  void responderAMensagem(const Message& mensagem);

  // ---- actions on one room message ----
  // They fail with ErroDeEstadoDaEquipe "message_not_synced" (no room or no
  // server id yet), "message_action_unavailable" (the room does not offer
  // the feature, or its state is not known) or "message_forbidden"; failures
  // of the request reach the caller unchanged, and nothing local changes
  // before the request succeeded.
  // Takes a prompt out of the room's queue and deletes it here: true when it
  // is gone (also when the service no longer had it), false otherwise.
  base::Tarefa<bool> cancelarPedido(Message mensagem);
  base::Tarefa<void> reagir(Message mensagem, std::string emoji);
  // Pins, or unpins a pinned message.
  base::Tarefa<void> fixar(Message mensagem);
  // A copy into the room `destino` under the client id `cid`.
  base::Tarefa<void> encaminhar(Message mensagem, std::string destino, std::string cid);
  // The person's own message, or any message for a team owner or admin.
  bool podeApagar(const Message& mensagem) const;
  base::Tarefa<void> apagarParaTodos(Message mensagem);
  // `metodo` on /mensagem/<sid> + `sufixo`; `recurso` is the room feature the
  // action needs. A one-shot sync follows when the same account is still in.
  base::Tarefa<void> _agir(Message mensagem, std::string sufixo, nlohmann::json corpo, std::string metodo = "POST",
                           std::optional<std::string> recurso = std::nullopt);

  // ---- the room's response in the local conversation ----
  base::Tarefa<void> aplicar(std::string sala, nlohmann::json resposta);
  base::Tarefa<std::optional<Conversation>> garantirConversa(std::string sala);

  // ---- the queue and turns ----
  base::Tarefa<void> levarAFila(Conversation conversa, Message mensagem);
  // levarAFila started in the service's own task scope, for a caller that
  // does not wait for it; it ends with the service.
  void dispararLevarAFila(Conversation conversa, Message mensagem);
  std::string respostaPendente(const std::string& conversaId) const;
  void cancelarResposta(const std::string& conversaId);

  // ---- the team inbox ----
  base::Tarefa<bool> confirmarFimDoCompartilhamento(std::string sala, nlohmann::json resposta);

  // ---- state (read by views and tests) ----
  std::map<std::string, std::string> origens; // local conversation -> room (insertion order in ordemDasOrigens)
  std::vector<std::string> ordemDasOrigens;   // the keys of origens, oldest link first
  std::map<std::string, std::int64_t> cortes;
  std::map<std::string, std::set<std::string>> privadasPorConta;
  std::map<std::string, std::set<std::string>> finsPendentesPorConta;
  std::map<std::string, std::map<std::string, bool>> convidadasPorConta;
  std::map<std::string, EstadoDaConversaDeTodos> salas;
  std::map<std::string, std::int64_t> epocas;
  std::optional<std::string> salaAoVivo;
  std::int64_t geracaoAoVivo = 0;
  std::map<std::string, std::int64_t> vistas;
  std::int64_t ultimoDigitando = 0;
  std::set<std::string> respondendo;
  std::set<std::string> esperandoVez;
  std::map<std::string, std::int64_t> posicoes;
  struct RespostaPendente {
    std::string conta;
    std::string sid;
  };
  std::map<std::string, RespostaPendente> respostasPendentes;
  std::set<std::string> verificacoesEmCurso;
  std::set<std::string> recuperacoesEmCurso;
  std::map<std::string, std::int64_t> ultimasTentativas;
  std::set<std::string> tarefasDaCaixa;
  std::int64_t ultimoAvisoDeFalha = 0;
  std::map<std::string, std::int64_t> vinculadaEm;

  std::set<std::string>& _privadas();
  std::set<std::string>& _finsPendentes();
  std::map<std::string, bool>& _convidadas();

  // ---- the pieces, public for the tests ----
  // The guard of asynchronous work: account key, the store's account
  // generation and the room's epoch.
  struct Contexto {
    std::string conta;
    std::int64_t geracao = 0;
    std::int64_t epoca = 0;
  };
  Contexto capturar(const std::string& sala) const;
  bool mesmoContexto(const Contexto& c, const std::string& sala) const;
  std::int64_t geracaoDaConta() const;
  std::int64_t _epocaDaSala(const std::string& sala) const;
  void _novaEpocaDaSala(const std::string& sala);

  void _aoMudarApp();
  void _reiniciarAoVivo(const std::string& sala);
  base::Tarefa<void> _laco(std::string sala, std::int64_t geracao);
  base::Tarefa<void> _perdeuAcesso(std::string sala);
  bool _registrarPapel(const std::string& sala, const nlohmann::json& mapaDaSala);
  void _marcarVista(const std::string& sala, const std::string& conversaId, std::int64_t ordem);
  void _agendarExpiracaoDaPresenca();
  // The GLib source of the presence-expiry timer; 0 when none is set.
  unsigned timerDaPresenca() const { return timerDaPresenca_; }
  // The chain of settings writes; the answer ends after this write.
  base::Tarefa<void> _guardar();
  base::Tarefa<void> _restaurarVinculos();
  // Links a local conversation to a room, keeping insertion order.
  void _vincular(const std::string& conversaId, const std::string& sala);
  // Removes every link to the room; whether one was removed.
  bool _desvincularSala(const std::string& sala);
  void _desvincular(const std::string& conversaId);

  using Teste = std::function<bool()>;
  base::Tarefa<std::optional<Conversation>> _conversaLocal(std::string sala, Teste aindaValido = {});
  base::Tarefa<std::vector<ContentPart>> _anexosRecebidos(std::string sala, nlohmann::json mensagemDaSala,
                                                          Teste aindaValido);
  static std::vector<WebSource> _fontesDe(const nlohmann::json& extra);
  static std::vector<AcaoDaIa> _acoesDe(const nlohmann::json& extra, const std::string& sala);

  base::Tarefa<void> _esperarAVez(std::string conversaId, std::string sala, Message mensagem, std::string filaId);
  base::Tarefa<void> _responder(std::string conversaId, std::string sala, Message mensagem, std::string filaId,
                                std::string respostaId);
  base::Tarefa<nlohmann::ordered_json> _extraDa(Message mensagem, std::string sala,
                                               MiniaturasCompartilhadas* miniaturas);
  base::Tarefa<nlohmann::json> _anexosDoPedido(Message mensagem);
  base::Tarefa<void> _levarAjustesDoDono(Conversation conversa, std::string sala);
  base::Tarefa<void> _retomarMeusPedidos(std::string sala);

  void _aoMudarCaixa();
  void _acompanharTarefaDaCaixa(const std::string& chave, std::function<base::Tarefa<void>()> tarefa);
  base::Tarefa<void> _verificarRevogacao(std::string sala);
  base::Tarefa<void> _confirmarReabertura(std::string sala);
  base::Tarefa<bool> _recuperarFim(std::string sala, bool agora = false);

private:
  bool ligado_ = false;
  Ganchos ganchos_;
  Relogio relogio_;
  std::function<void()> deixarDeOuvirApp_;
  std::uint64_t ouvinteDaCaixa_ = 0;
  unsigned timerDaPresenca_ = 0;
  // The tail of the settings writes: a generation counted per write.
  std::shared_ptr<void> filaDeGravacao_;
  // The live poll, one-shot syncs, marks as seen, typing signals and settings
  // writes: they end with the service, and all at once in reiniciarParaTeste.
  std::unique_ptr<base::EscopoDeTarefas> tarefas_ = std::make_unique<base::EscopoDeTarefas>();
};

} // namespace zerezi
