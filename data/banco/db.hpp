#pragma once
// The chat database: one SQLite file of conversations, messages and
// memories. The main process is its one writer; a child window opens it
// read-only and sends its writes to the main process over the database link.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/banco/conexao_do_banco.hpp"
#include "data/banco/erro_do_banco.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {

namespace banco {
struct CacheDeVerificacao;
}

class Conversation;
class Message;
class Memoria;
struct EndpointBancoIpc;
struct ItemDaBiblioteca;
struct PaginaDaBiblioteca;
struct OpcoesDaBiblioteca;

// The client side of the database link, in a child window: sends one write
// as an action and its `dados` (null when the action has none), completing
// with the main process's `resultado` or raising its error.
class EscritorRemoto {
public:
  virtual ~EscritorRemoto() = default;
  virtual base::Tarefa<nlohmann::json> enviar(std::string acao, nlohmann::json dados) = 0;
};

struct FiltroDeConversas {
  std::string conta;
  std::string query;
  std::set<std::string> excluirIds;
  std::optional<std::set<std::string>> somenteIds;
  std::optional<std::vector<std::string>> projetos;
  bool incluirChatSolto = false;
  int limit = 0;
  // Rows skipped before the page, for a list read in parts.
  int offset = 0;
};

struct ListaEContagem {
  std::vector<Conversation> conversas;
  std::map<std::string, std::int64_t> contagem; // per folder, "" for none
};

struct EstatisticasDoBanco {
  std::int64_t conversas = 0;
  std::int64_t mensagens = 0;
  std::int64_t sincronizadas = 0;
};

class Db {
public:
  static constexpr const char* kNomeDoArquivo = "varnoque_zu.db";

  // The process's one database, created at first use.
  static Db& instance();

  Db();
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // The open connection; the first call opens the file, and concurrent
  // callers share that one opening.
  base::Tarefa<std::shared_ptr<banco::ConexaoDoBanco>> db();
  // Last backup, WAL checkpoint, close. Any later operation opens anew.
  base::Tarefa<void> fechar();
  // Makes this process a reader; before the first opening only.
  void usarEscritorRemoto(std::shared_ptr<EscritorRemoto> escritor);
  // The same, over the database link to the main process at `endpoint`.
  void usarEscritorRemoto(const EndpointBancoIpc& endpoint);
  // Main process: runs one action of the link on this database and gives
  // its result once the write is done.
  base::Tarefa<nlohmann::json> executarIpc(std::string acao, nlohmann::json dados);
  bool leitor() const noexcept { return remoto_ != nullptr; }

  // ---- conversations and messages ----
  base::Tarefa<std::optional<Conversation>> getConversation(std::string id);
  base::Tarefa<std::optional<Conversation>> byRemoteId(std::string remoteId);
  base::Tarefa<bool> conversationExists(std::string id);
  base::Tarefa<std::vector<Conversation>> listConversationsDaConta(std::string conta);
  base::Tarefa<std::vector<Conversation>> listConversations(FiltroDeConversas filtro = {});
  base::Tarefa<std::map<std::string, std::int64_t>> contarPorProjeto(std::string conta, std::set<std::string> excluirIds,
                                                                     std::string query);
  // listConversations and contarPorProjeto of the same account, exclusions and words, read together.
  base::Tarefa<ListaEContagem> listarEContar(FiltroDeConversas filtro);
  base::Tarefa<std::int64_t> contarSoltasPorModo(std::string conta, std::set<std::string> excluirIds, std::string query);
  base::Tarefa<std::set<std::string>> projetosComConversas(std::string conta);
  base::Tarefa<EstatisticasDoBanco> stats(std::string conta);
  base::Tarefa<std::optional<Conversation>> conversaVazia();
  base::Tarefa<std::vector<Conversation>> listConversasEmSegundoPlano();
  base::Tarefa<std::vector<Conversation>> listPendentesDeVinculo(std::string conta, std::int64_t desde);
  base::Tarefa<std::vector<Conversation>> listVinculadasEntre(std::string conta, std::int64_t de, std::int64_t ate);
  base::Tarefa<std::vector<std::string>> idsDeConversasDeOrigem();
  base::Tarefa<std::vector<Message>> listMessages(std::string conversationId);
  base::Tarefa<std::vector<Message>> listMessagesEmAndamento();

  base::Tarefa<void> upsertConversation(Conversation conversa);
  base::Tarefa<void> deleteConversation(std::string id);
  base::Tarefa<void> deleteAllConversations();
  base::Tarefa<void> upsertMessage(Message mensagem);
  base::Tarefa<void> upsertMessageRow(Linha linha);
  base::Tarefa<void> deleteMessage(std::string id);
  base::Tarefa<void> deleteFrom(std::string conversationId, std::int64_t createdAt);
  base::Tarefa<void> replaceMessages(std::string conversationId, std::vector<Message> mensagens);
  base::Tarefa<void> replaceConversationSnapshot(Conversation conversa, std::vector<Message> mensagens);
  base::Tarefa<void> juntarConversas(Conversation mantida, std::string sai, std::vector<Message> mensagens);
  base::Tarefa<void> salvarCompactacao(std::string conta, std::vector<std::string> ids, Message resumo,
                                       std::map<std::string, std::int64_t> revisoes,
                                       std::function<bool()> identidadeValida = {});
  base::Tarefa<std::int64_t> adotarSemDono(std::string conta);
  // Sets `updated_at`; without `at`, to the writer's current time.
  base::Tarefa<void> touchConversation(std::string id, std::optional<std::int64_t> at = std::nullopt);
  // Sets the title alone, and only while it is still `de`: a rename or any
  // other field written meanwhile stays.
  base::Tarefa<void> trocarTituloSeAinda(std::string id, std::string de, std::string para);
  // Marks the conversation's messages up to `ate` as compacted, summaries aside.
  base::Tarefa<void> marcarCompactadas(std::string conversationId, std::int64_t ate);

  // ---- media library ----
  // A page of the files of the account's messages (all conversations when
  // `conversaId` is none or blank), newest first.
  base::Tarefa<PaginaDaBiblioteca> listarImagensDaBiblioteca(std::string conta, std::optional<std::string> conversaId,
                                                             int tamanhoDaPagina);
  base::Tarefa<PaginaDaBiblioteca> listarImagensDaBiblioteca(std::string conta, std::optional<std::string> conversaId,
                                                             int tamanhoDaPagina, OpcoesDaBiblioteca opcoes);
  base::Tarefa<void> atualizarStorageDaBiblioteca(ItemDaBiblioteca item, std::optional<std::int64_t> indiceRemoto,
                                                  std::string storage,
                                                  std::optional<std::string> cloudId = std::nullopt);
  // Turns the items' parts into deletion markers; answers the paths that no
  // message refers to any more.
  base::Tarefa<std::vector<std::string>> excluirMidiasDaBiblioteca(std::vector<ItemDaBiblioteca> itens);

  // ---- memories ----
  base::Tarefa<std::optional<Memoria>> memoriaPorRemoto(std::string remoteId, std::string conta);
  base::Tarefa<std::vector<Memoria>> listMemorias(std::string conta, bool somenteAtivas = false);
  base::Tarefa<std::int64_t> countMemorias(std::string conta);
  base::Tarefa<void> upsertMemoria(Memoria memoria);
  base::Tarefa<void> deleteMemoria(std::string id);
  base::Tarefa<std::int64_t> transferirMemorias(std::string de, std::string para);
  base::Tarefa<void> limparMemorias();

  // ---- steps of opening and backups, reachable for tests ----
  static std::string _pasta();
  static std::string caminhoDoArquivo();
  // Is this failure a lock that may clear by itself?
  static bool _bloqueioTemporario(std::exception_ptr erro);
  // Does SQLite say the file itself is damaged?
  static bool _corrupcao(std::exception_ptr erro);
  static std::string _pastaDeBackups(const std::string& caminhoDoBanco);
  // Backups of the folder, newest first.
  static std::vector<std::string> _listarBackups(const std::string& pasta);
  base::Tarefa<void> _executarBackupSeguro(std::shared_ptr<banco::ConexaoDoBanco> conexao, std::string eventoDeFalha);
  base::Tarefa<void> _backupOnline(std::shared_ptr<banco::ConexaoDoBanco> conexao);
  base::Tarefa<bool> _restaurarUltimoBackup(std::string caminho, std::string erro);
  // Waits of the retry loops; tests shorten them.
  std::vector<std::chrono::milliseconds> esperasDeNovaTentativa;

private:
  struct Abertura;
  struct Backup;

  base::Tarefa<void> rodarAbertura(std::shared_ptr<Abertura> abertura);
  base::Tarefa<std::shared_ptr<banco::ConexaoDoBanco>> _openAcompanhado();
  base::Tarefa<void> _prepararArquivo(std::string caminho);
  base::Tarefa<sqlite::Conexao> _abrir(std::string caminho);
  base::Tarefa<void> rodarBackup(std::shared_ptr<Backup> backup, std::shared_ptr<banco::ConexaoDoBanco> conexao,
                                 std::string eventoDeFalha);
  void armarTimersDeBackup(const std::shared_ptr<banco::ConexaoDoBanco>& conexao);
  base::Tarefa<nlohmann::json> enviar(std::string acao, nlohmann::json dados);

  std::shared_ptr<EscritorRemoto> remoto_;
  std::shared_ptr<Abertura> pendente_;
  std::shared_ptr<Backup> backupEmAndamento_;
  std::shared_ptr<banco::CacheDeVerificacao> verificados_;
  bool timersArmados_ = false;
  std::unique_ptr<base::EscopoDeTarefas> timers_;
  base::EscopoDeTarefas aberturas_;
  base::EscopoDeTarefas backups_;
};

} // namespace zerezi
