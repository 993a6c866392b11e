#pragma once
// Client of the maker's account service: the request frame every endpoint
// goes through.
#include <chrono>
#include <cstdint>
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
// a loopback fake), read once, else the maker's address.
const std::string& enderecoBaseDoServico();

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
  base::Tarefa<ZuMemory> criarMemoria(std::string texto, bool ativa, bool automatica, std::string origem) const;
  // If-Match is always sent, also for revision 0.
  base::Tarefa<ZuMemory> atualizarMemoria(std::string id, std::int64_t revisao, std::string texto, bool ativa,
                                          bool automatica, std::string origem) const;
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
};

} // namespace zerezi
