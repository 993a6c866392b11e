#pragma once
// The configured MCP servers. Servers are stored, switched and removed here;
// the sessions that open a server's channel report what it serves through
// `canais`, and the tools offered to a model are read from there.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/mcp/resultado_mcp.hpp"
#include "data/preferencias/store_entregue.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

class Store;

// Only `utilidade` is stored; anything else is `sistema`.
enum class CategoriaMcp { utilidade, sistema };

struct ServidorMcp {
  std::string nome;
  std::string slugFixo; // empty: the slug follows the name
  std::string url;
  std::string token; // in memory only; never in any JSON form
  bool tokenNoCofre = false;
  std::string comando;
  std::string versaoCatalogo;
  // Only a reference to a process installed on another computer of the
  // account: nothing of it runs here.
  bool referenciaLocal = false;
  std::string aparelhoOrigem;
  bool ligado = true;
  bool exclusivo = false;
  bool permiteProjetoLocal = false;
  bool permiteProjetoRemoto = false;
  int timeoutFerramentaSegundos = 300;

  // The stored slug, else the name in lower case with every other run of
  // characters as "_".
  std::string slug() const;
  // Started here: it has a command.
  bool local() const { return !comando.empty(); }
  // A process here or on another device of the account.
  bool processoLocal() const { return local() || referenciaLocal; }
  // The stored record; with a token only its flag.
  nlohmann::json toJson() const;
  static ServidorMcp fromJson(const nlohmann::json& mapa);
  // The form sent to the account: a local process only as a reference that
  // names the device it runs on (`idAparelho` when the record names none).
  nlohmann::json paraSincronia(const std::string& idAparelho) const;
  // Both fix the slug, so neither a new token nor a new name moves the
  // server's identity.
  ServidorMcp comToken(std::string token) const;
  ServidorMcp comNome(std::string nome) const;
};

// Declared in this order; `incompativel` is never stored, always derived.
enum class EstadoMcp { desligado, incompativel, conectando, pronto, erro };

// One tool as a server listed it.
struct FerramentaMcp {
  std::string servidor; // the slug of the server that listed it
  std::string name;
  std::string description;
  ValorJson inputSchema;
  // Destructive: each call needs the person's confirmation.
  bool pedeConfirmacao = false;
  // "mcp__<slug>__<name>", as the model sees it.
  std::string nomeCompleto() const;
};

// One channel to one server, over HTTP or a local process's standard
// input and output; never reopened once closed.
class CanalMcp {
public:
  virtual ~CanalMcp() = default;
  // From the server's initialize answer; empty until the handshake.
  ValorJson capabilities;
  std::string versaoProtocolo;
  // The method of each notification the server sends; unset drops them.
  std::function<void(std::string metodo)> aoAvisar;
  // Called once when an open channel can carry nothing more (its process
  // ended), with the reason; later requests fail at once with it.
  std::function<void(std::string motivo)> aoCair;

  // Connects and runs the handshake; raises on failure.
  virtual base::Tarefa<void> abrir() = 0;
  // One request; its "result" object. Raises on failure.
  virtual base::Tarefa<ValorJson> chamar(std::string metodo, ValorJson params) = 0;
  virtual base::Tarefa<void> fechar() = 0;
};

// A channel's failure with a plain message; recorded as "Exception: <message>".
class FalhaDoCanalMcp : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A request that ran past its time limit; recorded with its own message.
class TempoEsgotadoMcp : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// The text recorded in `Mcp::erros` for a failure.
std::string textoDaFalhaMcp(std::exception_ptr falha);

// What a request's time limit is counted in: seconds, which a test shortens
// to see a limit run out without waiting its real length.
struct OpcoesDoCanalMcp {
  std::chrono::milliseconds segundo{1000};
};

// A closed channel for the server: a local process when it has a command,
// else HTTP.
std::unique_ptr<CanalMcp> novoCanalMcp(const ServidorMcp& servidor, OpcoesDoCanalMcp opcoes = {});
// The time limit of one request, in seconds: the server's tool limit
// clamped to 30..1800 for tool calls, resource reads and prompts, else 30.
int timeoutMcpPara(const std::string& metodo, int segundos);

class Mcp : public base::Ouvivel {
public:
  static Mcp& instance();

  // The store the list lives in, handed in by start-up; the list in memory
  // starts again empty. Read before, it throws.
  void usar(Store& store);
  void soltar() { store_.soltar(); }

  // ---- registry (mcp.cpp) ----
  // In the order shown to the person.
  std::vector<ServidorMcp> servidores;
  // Run after an operation is queued for the account; set at boot.
  std::function<base::Tarefa<void>()> aoMudarFilaDaConta;
  // The slugs a conversation may use; none means the conversation is unknown.
  std::function<base::Tarefa<std::optional<std::set<std::string>>>(std::string conversaId)> escopoDaConversa;

  // Replaces the list from the settings store.
  base::Tarefa<void> carregar();
  // An error text for the person, or none. With `aguardarConexao` it
  // connects at once and undoes the change when the connection fails.
  base::Tarefa<std::optional<std::string>> adicionar(ServidorMcp servidor, bool aguardarConexao = false);
  // Raises CofreIndisponivel at the end when its token could not be deleted.
  base::Tarefa<void> remover(ServidorMcp servidor);
  base::Tarefa<void> alternar(ServidorMcp servidor, bool ligado);
  // The updated record, or none when nothing changed.
  base::Tarefa<std::optional<ServidorMcp>> renomear(ServidorMcp servidor, std::string nome);
  std::optional<ServidorMcp> porSlug(const std::string& slug) const;
  std::vector<ServidorMcp> comSlug(const std::string& slug) const;
  // Saves the list (settings and the home copy) and notifies.
  base::Tarefa<void> _gravar();
  // Writes the home copy (~/.zerezi/mcps/servidores.json) without waiting;
  // start-up fills it, the home folder being a room beside this one.
  std::function<void(std::string texto)> gravarCopiaNaCasa;
  // Queues "salvar" or "apagar" for the account and wakes its sync.
  base::Tarefa<void> _enfileirarConta(std::string operacao, ServidorMcp servidor);

  // ---- servers of the account (mcp_da_conta.cpp) ----
  static constexpr const char* kSlugDaCasa = "zerezi_casa";
  // Every server but the home server, in order.
  std::vector<ServidorMcp> externos() const;
  // Puts the account's list in place of every server not run here by
  // command. Commands never come from the account (such a record becomes a
  // reference) and an address the fence refuses is left out. Raises
  // CofreIndisponivel before any change when an incoming token cannot be
  // stored, and at the end when a dropped token could not be deleted.
  base::Tarefa<void> substituirRemotosDaConta(std::vector<ServidorMcp> lista, bool manterCasa);

  // ---- connections and tool lists (conexao_mcp.cpp), by slug ----
  std::map<std::string, EstadoMcp> estados;
  std::map<std::string, std::string> erros;
  std::map<std::string, std::vector<FerramentaMcp>> ferramentas;
  std::map<std::string, std::shared_ptr<CanalMcp>> canais;
  // When the tools were last listed (ms since the epoch).
  std::map<std::string, std::int64_t> lidasEm;
  static constexpr std::int64_t kFerramentasVelhasMs = 600000;

  // The outcome goes to `estados` and `erros`, never raised.
  base::Tarefa<void> conectar(ServidorMcp servidor);
  base::Tarefa<void> _desconectar(std::string slug);
  EstadoMcp estadoDe(const ServidorMcp& servidor) const;
  std::string erroDe(const ServidorMcp& servidor) const;
  std::vector<FerramentaMcp> ferramentasDe(const ServidorMcp& servidor) const;
  base::Tarefa<std::vector<FerramentaMcp>> _listarFerramentas(ServidorMcp servidor, std::shared_ptr<CanalMcp> canal);
  base::Tarefa<void> _atualizarFerramentas(std::string slug, std::shared_ptr<CanalMcp> canal);
  // Names, descriptions and schemas in order: equal lists repaint nothing.
  static std::string _assinatura(const std::vector<FerramentaMcp>& lista);
  void _aoAvisar(const std::string& slug, const CanalMcp* canal, const std::string& metodo);
  // The registered channel fell: the server shows the reason as its error
  // and the next call connects it again.
  void _aoCair(const std::string& slug, const CanalMcp* canal, const std::string& motivo);
  // Connects every switched-on server and starts the 600-s refresh timer.
  void acordar();
  // Lists again the tools of open channels whose list is 600 s old.
  void relerFerramentasSeVelhas(std::int64_t agoraMs);
  void relerFerramentasSeVelhas();
  base::Tarefa<void> fecharTodos();

  // ---- tools offered to models (mcp_ferramentas.cpp) ----
  // The tools of the given servers as offered to a model, in list order:
  // "mcp__<slug>__<tool>", then the resource and the prompt tools.
  std::vector<FerramentaSpec> especsPara(const std::set<std::string>& slugs) const;
  // The server's channel is open and its initialize answer announced the
  // capability ("resources" or "prompts").
  bool anuncia(const ServidorMcp& servidor, const std::string& chave) const;
  // "[Servidor MCP: <nome>]" before a tool's description.
  static std::string descricaoComServidor(const ServidorMcp& servidor, const std::string& descricao);
  static bool minha(const std::string& nome);
  static std::string nomeCurto(const std::string& nome);
  // Raises on every failure with the text for the model; a refusal is
  // SemPermissao. Without a conversation (the events client) no scope check.
  base::Tarefa<ResultadoMcp> executar(std::string nome, ValorJson argumentos,
                                      std::optional<std::string> conversaId = std::nullopt);

  // ---- categories (categorias_mcp.cpp) ----
  CategoriaMcp categoriaDe(const std::string& slug) const;
  bool ehSistema(const std::string& slug) const;
  base::Tarefa<void> definirCategoria(std::string slug, CategoriaMcp categoria);

private:
  Store& store() const;

  StoreEntregue store_{"Mcp"};

  // ---- connections (conexao_mcp.cpp) ----
  // The periodic re-listing; removed with the object.
  struct RelogioMcp {
    unsigned id = 0;
    RelogioMcp() = default;
    RelogioMcp(const RelogioMcp&) = delete;
    RelogioMcp& operator=(const RelogioMcp&) = delete;
    ~RelogioMcp();
  };
  RelogioMcp releitura_;
  // Connections, re-listings and closings started without waiting; they end with the object.
  base::EscopoDeTarefas conexoes_;
};

// The system text naming the conversation's servers; empty for none.
struct ServidorDaInstrucaoMcp {
  bool fixo = false;
  std::string nome;
  std::string slug;
};
std::string instrucaoDosMcpsDaConversa(const std::vector<ServidorDaInstrucaoMcp>& servidores);
// MCP content items → the model's text and images.
ResultadoMcp conteudoMcpParaOModelo(const ValorJson& itens);
// The bounded summary of a call's arguments shown in permission requests.
std::string resumirArgumentosMcp(const ValorJson& argumentos);

} // namespace zerezi
