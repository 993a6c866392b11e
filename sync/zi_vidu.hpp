#pragma once
// Client of the maker's account service: the request frame every endpoint
// goes through.
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "sync/zu_registros.hpp"

typedef struct _SoupSession SoupSession;

namespace zerezi {

enum class ZuContaDisponibilidade { disponivel, recusada, indisponivel };

// The service's base address: ZEREZI_SERVICO_URL when set (tests point it at
// a loopback fake), else the maker's address.
std::string enderecoBaseDoServico();
// ZEREZI_SERVICO_URL when set (empty otherwise): it wins over every saved
// address of the maker's service, so a service that came back elsewhere is
// followed by every request alike. Read at each call, so a process's tests
// may each start a service of their own.
std::string enderecoDoServicoPeloAmbiente();

// "/a/b" from segments, each percent-encoded whole: identifiers from the
// service may carry "/", "?", "#" or "..".
std::string caminhoCodificado(std::initializer_list<std::string_view> segmentos);

// The message shown for a 409 on `caminho`.
std::string textoDoConflito(std::string_view caminho, std::string_view mensagem);

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;
using Consulta = std::map<std::string, std::string>;

struct OpcoesDoEnvio {
  const nlohmann::json* body = nullptr;
  Cabecalhos cabecalhos;
  std::optional<std::string> corpoSerializado; // sent unchanged, wins over body
  std::optional<std::string> ifMatch;
};

class ZiVidu {
public:
  static constexpr std::chrono::milliseconds limitePadrao{20000};

  // `cliente`, when given, is shared: used by every request and never closed
  // here. `cancelamento` aborts requests in flight.
  ZiVidu(std::string baseAddress, std::string chave,
         std::chrono::milliseconds limite = limitePadrao, SoupSession* cliente = nullptr,
         std::optional<base::Cancelamento> cancelamento = std::nullopt);
  ~ZiVidu();
  ZiVidu(const ZiVidu& o);
  ZiVidu& operator=(const ZiVidu&) = delete;

  // `path` starts with "/" and is already encoded (build it with
  // caminhoCodificado); `query` values are form-encoded here and replace any
  // query written into `path`.
  std::string _url(std::string_view path, const std::optional<Consulta>& query = std::nullopt) const;
  std::string _urlNuvem(std::string_view path) const;
  Cabecalhos _headers(const std::optional<std::string>& ifMatch = std::nullopt) const;

  // The reply as a JSON object; non-object replies come wrapped as {"data": …}.
  // Fails with LlmException; a decoding failure of a success passes through.
  base::Tarefa<nlohmann::json> _send(std::string method, std::string address,
                                     OpcoesDoEnvio opcoes = {}) const;

  // Never fails.
  base::Tarefa<ZuContaDisponibilidade> sondarConta() const;

  // Frames of their own: file download, sign-in, password reset.
  // The raw bytes of one library file of the account.
  base::Tarefa<std::string> downloadFile(std::string id) const;
  // Sign-in, sign-up ("signin", "signup") and guest devices ("dispositivo"):
  // POST /zu/auth/<kind> without a key.
  static base::Tarefa<ZuSessao> conta(std::string baseAddress, nlohmann::json body, std::string kind);
  static base::Tarefa<ZuSessao> dispositivo(std::string baseAddress, std::string deviceId);
  // Fails with the service's refusal; success only on a 2xx answer.
  static base::Tarefa<void> esqueciSenha(std::string baseAddress, std::string email);

  // ---- endpoint families (each family in its own source file) ----
  // Conversations (zi_vidu_conversas.cpp). `revisao` goes as If-Match when given.
  base::Tarefa<ZuConversation> get(std::string id) const;
  base::Tarefa<ZuConversation> rename(std::string id, std::string titulo,
                                      std::optional<std::int64_t> revisao = std::nullopt) const;
  // DELETE of a server conversation ("delete" is taken by the language).
  base::Tarefa<void> delete_(std::string id, std::optional<std::int64_t> revisao = std::nullopt) const;
  base::Tarefa<nlohmann::json> compartilhar(std::string id) const;
  base::Tarefa<void> descompartilhar(std::string id) const;
  // The server id linked to a local conversation id, when the service confirms it.
  base::Tarefa<std::optional<std::string>> vinculoConfirmado(std::string localId) const;
  base::Tarefa<ZuAccount> me() const;
  // Conversation list, media, turn plans, memories, workspace (zi_vidu_conversas.cpp,
  // zi_vidu_planos.cpp, zi_vidu_memorias.cpp, zi_vidu_espaco.cpp). Ids go as one encoded segment.
  // One page of 50; an empty cursor asks for the first.
  base::Tarefa<ZuPage> list(std::string cursor = {}) const;
  // `sensitive` by position; a missing flag is false.
  base::Tarefa<ZuConversation> attachImages(std::string id, std::vector<std::string> images,
                                            std::vector<bool> sensitive) const;
  base::Tarefa<nlohmann::json> garantirConversaDoPlano(nlohmann::json body) const;
  base::Tarefa<nlohmann::json> lerPlanoDoTurno(std::string id, std::string planId) const;
  base::Tarefa<nlohmann::json> salvarPlanoDoTurno(std::string id, std::string planId, std::string texto,
                                                  std::string expectedRevision) const;
  base::Tarefa<nlohmann::json> aprovarPlanoDoTurno(std::string id, std::string planId, std::string expectedRevision,
                                                   std::string aparelhoId) const;
  base::Tarefa<nlohmann::json> responderAviso(std::string id, std::string texto) const;
  base::Tarefa<nlohmann::json> encaminharAviso(std::string id, std::string texto, std::string classe,
                                               std::string mensagemId = {}) const;
  // Memories with a blank text are left out.
  base::Tarefa<std::vector<ZuMemory>> memorias() const;
  // `automatica`: the memory was noted by the assistant, not by the person.
  struct MarcasDaMemoria {
    bool ativa = true;
    bool automatica = false;
  };
  base::Tarefa<ZuMemory> criarMemoria(std::string texto, MarcasDaMemoria marcas, std::string origem) const;
  // If-Match is always sent, also for revision 0.
  base::Tarefa<ZuMemory> atualizarMemoria(std::string id, std::int64_t revisao, std::string texto,
                                          MarcasDaMemoria marcas, std::string origem) const;
  base::Tarefa<nlohmann::json> apagarMemoria(std::string id) const;
  base::Tarefa<nlohmann::json> espaco() const;
  struct EspacoParaSalvar {
    std::vector<std::string> pastas;
    std::vector<std::string> projetos;
    std::optional<std::vector<std::string>> ordemPastas; // with ordemPastasEm
    std::int64_t ordemPastasEm = 0;
    std::map<std::string, std::int64_t> pastasEm;
    std::map<std::string, std::int64_t> pastasApagadas;
    std::map<std::string, std::int64_t> projetosEm;
    std::map<std::string, std::int64_t> projetosApagados;
    std::optional<std::string> chats; // a JSON object as text
  };
  base::Tarefa<nlohmann::json> salvarEspaco(EspacoParaSalvar espaco) const;
  base::Tarefa<nlohmann::json> mcps() const;
  base::Tarefa<nlohmann::json> sincronizarAutomacoes(std::string aparelhoId, nlohmann::json automacoes) const;
  base::Tarefa<void> enviarEvidenciaCoding(nlohmann::json body) const;
  // `path` is appended to "/push/" as given.
  base::Tarefa<nlohmann::json> push(std::string method, std::string path, nlohmann::json body) const;

  // Files of a conversation (zi_vidu_midias.cpp).
  base::Tarefa<nlohmann::json> attachFiles(std::string serverId, nlohmann::json files, std::string messageId,
                                           std::string targetRole,
                                           std::optional<std::int64_t> revision = std::nullopt) const;
  base::Tarefa<nlohmann::json> deleteMedia(std::string serverId, nlohmann::json items,
                                           std::optional<std::int64_t> revision = std::nullopt) const;

  // The SSH-key vault and the house cloud (zi_vidu_nuvem.cpp).
  base::Tarefa<nlohmann::json> nuvemChave(std::string conexaoId) const;
  base::Tarefa<void> nuvemGuardarChave(std::string chavePem, std::string conexaoId, std::string host, int porta,
                                       std::string senhaChave, std::string usuario) const;
  base::Tarefa<void> nuvemDesligar(std::string conexaoId) const;
  base::Tarefa<nlohmann::json> nuvemDaCasa() const;
  // Errors are swallowed.
  base::Tarefa<void> registrarUsoDeRecurso(std::string recurso) const;

  // Usage (zi_vidu_uso.cpp): `dias`, or `de` and `ate` as YYYY-MM-DD, or none.
  base::Tarefa<nlohmann::json> uso(std::optional<int> dias = std::nullopt, std::optional<std::string> de = std::nullopt,
                                   std::optional<std::string> ate = std::nullopt) const;

  // ---- account, sign-in, recovery, usage, receipts (zi_vidu_conta.cpp, zi_vidu_uso.cpp),
  // executor pairings (zi_vidu_executor.cpp) and shared prompt queues (zi_vidu_filas.cpp) ----
  // Empty values are left out.
  base::Tarefa<nlohmann::json> atualizarPerfil(std::string nome = {}, std::string foto = {}) const;
  base::Tarefa<nlohmann::json> excluirConta(std::string senha) const;
  base::Tarefa<nlohmann::json> atividade() const;
  base::Tarefa<nlohmann::json> recuperacao() const;
  base::Tarefa<nlohmann::json> definirRecuperacao(std::string email) const;
  base::Tarefa<nlohmann::json> confirmarRecuperacao(std::string codigo) const;
  base::Tarefa<nlohmann::json> removerRecuperacao() const;
  // Signed-in devices; callers read the list `data`.
  base::Tarefa<nlohmann::json> sessoes(std::string aparelhoId) const;
  base::Tarefa<nlohmann::json> esquecerSessao(std::string id) const;
  // `linguagens` is an object; left out when empty.
  base::Tarefa<nlohmann::json> registrarSessao(std::string aparelhoId, nlohmann::json linguagens, std::string nome,
                                               std::string versao) const;
  base::Tarefa<nlohmann::json> usarRedefinicaoUso(std::string id) const;
  base::Tarefa<nlohmann::json> creditos() const;
  base::Tarefa<nlohmann::json> pagamentos() const;
  base::Tarefa<nlohmann::json> comprovante(std::string id) const;
  base::Tarefa<nlohmann::json> storage() const;
  // One call of the local model; failures reach the caller.
  base::Tarefa<void> registrarUsoIaLocal(std::int64_t entrada, std::int64_t saida) const;
  // The account's notices; the unread counter is `nao_lidas`.
  base::Tarefa<nlohmann::json> inbox() const;
  base::Tarefa<nlohmann::json> marcarLida(std::string id) const;
  base::Tarefa<nlohmann::json> marcarTodasLidas() const;

  // Executor pairings; the task result comes already encrypted by the caller.
  base::Tarefa<nlohmann::json> criarPareamentoDaFila(std::string conversationId, std::string deviceId) const;
  base::Tarefa<nlohmann::json> aceitarPareamentoExecutor(std::string deviceId, std::string pairingId,
                                                         std::string secret) const;
  base::Tarefa<nlohmann::json> revogarPareamentoExecutor(std::string pairingId) const;
  base::Tarefa<nlohmann::json> estadoPareamentoExecutor(std::string pairingId) const;
  base::Tarefa<nlohmann::json> concluirTarefaExecutor(std::string ciphertext, bool failed, std::string nonce,
                                                      std::string pairingId, std::string proof,
                                                      std::string taskId) const;
  // The operations left for this device under a pairing; `proof` is the poll
  // proof of the pairing id, the device id and `bucket` (minutes since the epoch).
  base::Tarefa<nlohmann::json> tarefasDoExecutor(std::string pairingId, std::string deviceId, std::int64_t bucket,
                                                 std::string proof) const;

  // Shared prompt queues. Queue requests are signed with the pairing secret:
  // the proof is CanalExecutorCrypto::prova of the item prefix of
  // sync/rotulos_da_fila.hpp followed by
  // "method|queue id|device id|timestamp|SHA-256 hex of the body".
  // The canonical text a queue request signs (the service rebuilds it from
  // what it received), and its proof in lower-case hex.
  static std::string _canonicoDaFila(std::string_view metodo, std::string_view fila, std::string_view aparelho,
                                     std::string_view instante, std::string_view corpo);
  static std::string _provaDaFila(std::string_view canonico, std::string_view segredo);
  // The signature's timestamp, in milliseconds since the epoch; tests fix it.
  static std::function<std::int64_t()>& _relogioDaFila();
  using VersoesConhecidas = std::map<std::string, std::int64_t>;
  struct OpcoesDaFilaAssinada {
    VersoesConhecidas conhecidas;
    const nlohmann::json* operacao = nullptr; // makes it a POST; must outlive the request
    std::optional<std::string> rota;          // replaces "/prompt-queues[/<id>]"
  };
  base::Tarefa<nlohmann::json> filasPrompts(std::string deviceId, std::string pairingId, std::string secret) const;
  base::Tarefa<nlohmann::json> filaPrompts(std::string queueId, std::string deviceId, std::string pairingId,
                                           std::string secret, VersoesConhecidas conhecidas = {}) const;
  base::Tarefa<nlohmann::json> filaPrompts(std::string queueId, std::string deviceId, std::string pairingId,
                                           std::string secret, nlohmann::json operacao,
                                           VersoesConhecidas conhecidas = {}) const;
  base::Tarefa<nlohmann::json> _pedirFilaAssinada(std::string queueId, std::string deviceId, std::string pairingId,
                                                  std::string secret, OpcoesDaFilaAssinada opcoes) const;
  base::Tarefa<nlohmann::json> _pedirFilaAssinada(std::string queueId, std::string deviceId, std::string pairingId,
                                                  std::string secret) const;
  base::Tarefa<nlohmann::json> vinculoDaFila(std::string bindingId, std::string deviceId) const;
  base::Tarefa<nlohmann::json> aparelhosDaFila(std::string deviceId) const;
  base::Tarefa<nlohmann::json> chavesDaFila(std::string deviceId) const;
  base::Tarefa<nlohmann::json> registrarChavePublicaDaFila(std::string deviceId, std::string publicKey) const;

  const std::string& baseAddress() const noexcept { return base_; }
  std::chrono::milliseconds limite() const noexcept { return limite_; }

private:
  std::string base_;
  std::string chave_;
  std::chrono::milliseconds limite_;
  SoupSession* cliente_ = nullptr;
  std::optional<base::Cancelamento> cancelamento_;

public:
  // ---- conversation links and patches the library uses (zi_vidu_conversas.cpp) ----
  // Lenient: any failure, or no link, gives none.
  base::Tarefa<std::optional<std::string>> vinculo(std::string clientId) const;
  base::Tarefa<ZuConversation> patchModel(std::string id, std::string model,
                                          std::optional<std::int64_t> revisao = std::nullopt) const;

  // ---- integrations, SSH cloud, search, feature APIs and the admin console ----
  // Ids go into paths as one encoded segment each and query values are
  // encoded, so an id cannot reach another endpoint with the account key.
  // Bound callables keep their own copy of the client for as long as a request runs.
  using EstadoLigado = std::function<base::Tarefa<nlohmann::json>()>;
  // Outside connections and skills (zi_vidu_integracoes.cpp).
  base::Tarefa<nlohmann::json> whatsappConectar(std::string numero, std::string phoneNumberId,
                                                std::string token) const;
  base::Tarefa<nlohmann::json> whatsappDesconectar(std::optional<std::string> phoneNumberId = std::nullopt) const;
  base::Tarefa<nlohmann::json> whatsappCoexistenciaIniciar() const;
  base::Tarefa<nlohmann::json> whatsappCoexistenciaEstado(std::string state) const;
  base::Tarefa<nlohmann::json> databaseConectar(std::string database, std::string engine, std::string host,
                                                std::string label, std::string password, int port, bool ssl,
                                                std::string username) const;
  base::Tarefa<nlohmann::json> databaseDesconectar() const;
  base::Tarefa<nlohmann::json> emailConectar(std::string email, std::string imapHost, int imapPort,
                                             std::string imapSecurity, std::string password, std::string smtpHost,
                                             int smtpPort, std::string smtpSecurity, std::string username) const;
  base::Tarefa<nlohmann::json> emailDesconectar() const;
  base::Tarefa<nlohmann::json> githubIniciar() const;
  base::Tarefa<nlohmann::json> githubEstado() const;
  base::Tarefa<nlohmann::json> githubDesconectar() const;
  base::Tarefa<nlohmann::json> googleIniciar() const;
  base::Tarefa<nlohmann::json> googleEstado() const;
  base::Tarefa<nlohmann::json> googleDesconectar() const;
  // githubEstado / googleEstado bound to a copy of this client, for pages that poll.
  EstadoLigado githubEstadoLigado() const;
  EstadoLigado googleEstadoLigado() const;
  base::Tarefa<nlohmann::json> conectoresEstado() const;
  base::Tarefa<nlohmann::json> conectorIniciar(std::string id) const;
  base::Tarefa<nlohmann::json> conectorDesconectar(std::string id) const;
  base::Tarefa<nlohmann::json> habilidades() const;
  base::Tarefa<nlohmann::json> ligarHabilidade(std::string id, bool ligar) const;
  // SSH connections kept in the cloud (zi_vidu_nuvem.cpp).
  base::Tarefa<nlohmann::json> nuvemLigar(std::string chavePem, std::string conexaoId, std::string host, int porta,
                                          std::string senhaChave, std::string usuario) const;
  base::Tarefa<nlohmann::json> nuvemSessoes() const;
  // nuvemChave bound to a copy of this client, for the remote-project connection.
  std::function<base::Tarefa<nlohmann::json>(std::string)> nuvemChaveLigada() const;
  // Search, link preview and the feature APIs (zi_vidu_pesquisa.cpp).
  // The object elements of the reply's `results`, as a JSON array.
  base::Tarefa<nlohmann::json> pesquisarInternet(std::string query, int limit) const;
  base::Tarefa<nlohmann::json> previaDeLink(std::string url) const;
  // Pass-throughs: `path` is under the feature's prefix and already encoded
  // (caminhoCodificado); a null `body` sends none.
  base::Tarefa<nlohmann::json> dazudirs(std::string method, std::string path, nlohmann::json body) const;
  base::Tarefa<nlohmann::json> mensagens(std::string method, std::string path, nlohmann::json body,
                                         std::optional<Consulta> query = std::nullopt) const;
  base::Tarefa<nlohmann::json> equipe(std::string method, std::string path, nlohmann::json body,
                                      std::optional<Consulta> query = std::nullopt) const;
  // Admin console (zi_vidu_admin.cpp).
  base::Tarefa<nlohmann::json> adminContas(std::string q) const;
  base::Tarefa<nlohmann::json> adminConta(std::string id) const;
  // `extras` members win over `acao` and `valor`.
  base::Tarefa<nlohmann::json> adminAjustar(std::string id, std::string acao, nlohmann::json valor,
                                            nlohmann::json extras) const;
  base::Tarefa<nlohmann::json> adminHistoricoConta(std::string id, std::string q, int limite, int pagina,
                                                   std::string status) const;
  base::Tarefa<nlohmann::json> adminFaturasConta(std::string id, std::string q, int limite, int pagina,
                                                 std::string status) const;
  base::Tarefa<nlohmann::json> adminConversas(std::string id, std::string q, int limite, int pagina,
                                              std::string status) const;
  base::Tarefa<nlohmann::json> adminComprovanteConta(std::string id, std::string invoiceId) const;
  base::Tarefa<nlohmann::json> adminAviso(std::string texto, std::string titulo) const;
  base::Tarefa<nlohmann::json> adminAvisos() const;
  base::Tarefa<nlohmann::json> adminApagarAviso(std::string id) const;
  base::Tarefa<nlohmann::json> adminPresentearRedefinicoesUso(std::string motivo, int quantidade,
                                                              std::string requestId, int validadeDias) const;
  base::Tarefa<nlohmann::json> adminAtividade(std::optional<int> dias = std::nullopt) const;
  base::Tarefa<nlohmann::json> adminCatalogo() const;
  base::Tarefa<nlohmann::json> adminFeedback(int days) const;
  base::Tarefa<nlohmann::json> relatos(std::string origem) const;
  base::Tarefa<nlohmann::json> decidirRelato(std::string id, std::string acao, std::string retornoPublico) const;
  base::Tarefa<nlohmann::json> adminFaturas() const;
  base::Tarefa<nlohmann::json> painel(std::string id) const;
  base::Tarefa<nlohmann::json> acaoPainel(std::string id, std::string acao, nlohmann::json dados) const;
  base::Tarefa<nlohmann::json> adminModelosTeste() const;
  base::Tarefa<nlohmann::json> adminModelosTesteContas(std::string q) const;
  base::Tarefa<nlohmann::json> adminModelosTesteAlterar(nlohmann::json body) const;
  base::Tarefa<nlohmann::json> adminAnalytics(std::string aba, std::string ate, std::string de, int dias) const;
  // An empty `plano` asks for every plan.
  base::Tarefa<nlohmann::json> adminRelatorioUso(std::string ate, std::string de, int dias, std::string plano) const;
};

} // namespace zerezi
