#pragma once
// The messaging inbox state of the main process. It follows the signed-in
// account: its messaging accounts (reloaded every 120 s), its encrypted
// store, this device's registration for the sealed event queue and the
// receiver that applies the queue's events. It also knows which
// conversations are open, what this device is typing, and raises the
// inbox's desktop notices. Views read it and reread the store whenever
// `revisao` grows.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/cancelamento.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "mensagens/estado/mensageiros.hpp"

namespace zerezi {

class BancoMensagens;
class SessaoDeMensagens;
struct MensagemMsg;

// One desktop notice of the inbox, as handed to the notice hook.
struct AvisoDeMensagens {
  std::int64_t id = 0; // the same for every notice of one conversation
  std::string titulo;  // the customer's name, or "Zerezi"
  std::string texto;
  std::string chave;   // "<account id>/<conversation id>"
  std::string selo;    // badge letter of the channel ("" for none)
  std::string foto;    // the customer's public photo address, may be empty
  std::string link;    // "zerezi://mensagens/<account id>/<conversation id>"
};

class MensagensEstado : public base::Ouvivel {
public:
  // What the state needs from the application above it, installed by the
  // start-up before `ligar`. Every hook may be missing (tests, or a
  // process without notices).
  struct Ganchos {
    // Calls the given function at every change of the application state.
    std::function<void(std::function<void()>)> ouvirConta;
    // This device's id for the service, created once.
    std::function<base::Tarefa<std::string>()> idDoAparelho;
    std::function<bool()> emPrimeiroPlano;
    // Whether the inbox's notice kind is switched on.
    std::function<bool()> avisosLigados;
    // Shows one notice; a click reaches `linkDoAviso`.
    std::function<void(AvisoDeMensagens)> avisar;
    // The private key's side file folder; the store's folder when missing.
    std::function<std::string()> pastaDasChaves;
  };

  // Time and waits of the queue and the timers; tests drive a clock of their own.
  struct Relogio {
    std::function<double()> agora; // seconds since the epoch, fractional
    std::function<base::Tarefa<void>(std::chrono::milliseconds, base::Cancelamento)> esperar;
  };

  static MensagensEstado& instance();
  MensagensEstado();
  ~MensagensEstado() override;
  MensagensEstado(const MensagensEstado&) = delete;
  MensagensEstado& operator=(const MensagensEstado&) = delete;

  void instalar(Ganchos ganchos);
  void usarRelogio(Relogio relogio);
  const Ganchos& ganchos() const;

  // ---- start, accounts ----
  // Starts once: follows the signed-in account and reloads the accounts every 120 s.
  void ligar();
  bool ligado() const;
  // Stops the timers and the receiver (the end of the process, or a test).
  void parar();
  // Reloads the connected messaging accounts of the signed-in account. A
  // failed request changes nothing; an answer without a "contas" list
  // deletes no stored conversation.
  base::Tarefa<void> carregar();

  // The connected messaging accounts, in the service's order.
  const std::vector<ContaMensageiro>& contas() const;
  bool carregado() const;
  bool visivel() const { return !contas().empty(); }
  // The first connected account of that id.
  const ContaMensageiro* contaMensageiro(std::string_view id) const;
  // The same account's object as the service sent it.
  const ValorJson* conta(std::string_view id) const;
  std::set<std::string> idsDasContas() const;
  // Distinct channel kinds: the known kinds in their usual order, then the others.
  std::vector<std::string> canaisConectados() const;
  // Unread messages over the connected accounts.
  std::int64_t naoLidas() const;
  // Grows, with a notice, whenever views must reread the store.
  std::uint64_t revisao() const;
  void avisarMudanca();
  // The service's assignment record of a conversation.
  std::optional<ValorJson> atribuidaA(std::string_view conta, std::string_view conversa) const;
  // The service's state of an account ("recebendo", "historico_progresso", "janelas", "humano").
  std::optional<ValorJson> estadoDaConta(std::string_view conta) const;
  // Who of the account's other users is answering the conversation right now.
  std::optional<ValorJson> quemResponde(std::string_view conta, std::string_view conversa) const;
  // The device id last registered for the queue.
  const std::string& aparelho() const;
  std::int64_t versaoDaFila() const;

  // The store of the session's signed-in account (the current one without a
  // session); none when signed out or when it cannot be opened.
  base::Tarefa<std::shared_ptr<BancoMensagens>> banco(const SessaoDeMensagens* sessao = nullptr);
  // Forgets everything of the current account.
  void limpar();

  // ---- events ----
  // Applies one inbox event after every earlier call has finished; fails
  // with "conta alterada" when the signed-in account changed.
  base::Tarefa<void> aplicar(nlohmann::json evento);
  // Stores a message this device just sent (its status and error take the
  // stored values for a bridged send).
  base::Tarefa<void> guardarEnviada(MensagemMsg& mensagem, std::shared_ptr<BancoMensagens> bancoEsperado = {},
                                    const SessaoDeMensagens* sessao = nullptr);
  // One batch of the queue, as the service answers a poll.
  base::Tarefa<void> processarLote(nlohmann::json lote);

  // ---- open conversations, read marks, typing, notices ----
  // `vista` names the view (its controller); null for the main view.
  base::Tarefa<void> abrir(std::string conta, std::string conversa, const SessaoDeMensagens& sessao,
                           const void* vista = nullptr);
  void fechar(std::string_view conta, std::string_view conversa, const void* vista = nullptr);
  bool estaAberta(std::string_view conta, std::string_view conversa) const;
  // Read or unread on this device only.
  base::Tarefa<void> marcarLeituraLocal(std::string conta, std::string conversa, bool lida,
                                        const SessaoDeMensagens& sessao);
  // `estado` is "digitando" or "gravando"; `ultima` the last customer message
  // id. Published only for an account connected with a reply role.
  void digitandoDaVista(const void* vista, std::string conta, std::string conversa, bool ativo, std::string estado,
                        const SessaoDeMensagens& sessao, std::string ultima);
  void pararDigitacaoDaVista(const void* vista);
  // The link of a notice raised under this id, while its account is still
  // the signed-in one; the start-up's notice click opens it.
  std::optional<std::string> linkDoAviso(std::int64_t id) const;

  // The receiver of the current account runs (tests wait for it to end).
  bool recebendo() const;

  static constexpr std::chrono::seconds kRecarga{120};

  struct Dados;

private:
  void _contaMudou();
  base::Tarefa<nlohmann::json> _pedirContas(SessaoDeMensagens sessao);
  base::Tarefa<std::string> _chavePrivada(const SessaoDeMensagens* sessao);
  base::Tarefa<void> _registrarAparelho(SessaoDeMensagens sessao);
  base::Tarefa<void> _metaDasContas(SessaoDeMensagens sessao);
  void _garantirReceptor();
  base::Tarefa<void> _receber(std::int64_t geracao);
  base::Tarefa<void> _processarLote(nlohmann::json lote, SessaoDeMensagens sessao);
  void _vigiarPresenca(const SessaoDeMensagens& sessao);
  base::Tarefa<void> _aplicarEvento(nlohmann::json evento, SessaoDeMensagens sessao);
  base::Tarefa<void> _recontar(const std::set<std::string>* contasEsperadas, const SessaoDeMensagens* sessao);
  void _conferirDigitacoesLocais();
  void _avisarNoDesktop(const nlohmann::json& evento, const std::string& idDaConta);

  std::unique_ptr<Dados> d_;
};

} // namespace zerezi
