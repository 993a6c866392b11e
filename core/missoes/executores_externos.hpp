#pragma once
// External executors: build services outside this computer (or on it) that
// run one build command on a repository revision, spoken to with one JSON
// request per HTTP POST. Their catalogue, the client of one, and the history
// of the executions handed to them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/banco/espera_compartilhada.hpp"

namespace zerezi {

class Store;

// The executor or the setup refused.
class FalhaDeEstadoDoExecutor : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// Bad input or a malformed answer.
class FalhaDeFormatoDoExecutor : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

inline constexpr const char* kProtocoloExecutorExterno = "zerezi.executor.v1";

struct ConfiguracaoExecutorExterno {
  std::string id;
  std::string name;
  // Every call is a POST to exactly this address.
  std::string endpoint;
  // The token lies in the secret store under "apikey_" + this; empty sends no
  // authorization header. The token itself never enters the catalogue.
  std::string vaultReference;
  bool networkAllowed = false;

  // Raises FalhaDeFormatoDoExecutor with the person's message.
  void validar() const;
  // Reads and validates one object of the catalogue file.
  static ConfiguracaoExecutorExterno fromJson(const nlohmann::ordered_json& j);
  nlohmann::ordered_json toJson() const;
};

enum class EstadoExecucaoExterna { aguardando, rodando, pausada, concluida, falhou, cancelada };
const char* nomeDoEstadoExterno(EstadoExecucaoExterna estado);
// The state named exactly so; falhou for anything else.
EstadoExecucaoExterna estadoExternoDoNome(const std::string& nome);
bool estadoExternoTerminal(EstadoExecucaoExterna estado);

struct PedidoExecucaoExterna {
  std::string id;
  std::string conversationId;
  std::string repository;
  std::string revision;
  std::string platform;
  std::string command;
  std::int64_t timeoutMinutes = 45;
  std::int64_t budgetCents = 0;
  bool networkAllowed = false;

  void validar() const;
  nlohmann::ordered_json toJson() const;
};

struct ExecucaoExterna {
  std::string id;
  EstadoExecucaoExterna state = EstadoExecucaoExterna::falhou;
  std::int64_t estimatedCostCents = 0;
  std::string eventsUrl;
  std::int64_t queuePosition = 0;

  static ExecucaoExterna fromJson(const nlohmann::ordered_json& j);
};

struct CapacidadesExecutorExterno {
  std::vector<std::string> platforms;
  std::int64_t concurrencyLimit = 0;
  bool artifacts = false;
  bool cancellation = false;
  bool costEstimate = false;
  std::string name;
  std::string executorVersion;
  std::string system;
  std::string architecture;
  std::optional<std::int64_t> maxMinutes;
  std::int64_t freeDiskBytes = 0;
  std::optional<double> cpuPerJob;
  std::optional<std::int64_t> memoryPerJobBytes;
  std::optional<std::int64_t> diskPerJobBytes;

  // A numeric key holding something else, or platforms not an array, fails.
  static CapacidadesExecutorExterno fromJson(const nlohmann::ordered_json& j);
};

struct DiagnosticoExecutorExterno {
  std::chrono::milliseconds latencia{0};
  std::optional<CapacidadesExecutorExterno> capacidades;
  std::string erro;
};

// Endpoint, method name, body and the executor's vault reference in; the
// executor's answer object out.
using TransporteExecutorExterno = std::function<base::Tarefa<nlohmann::ordered_json>(
    std::string endpoint, std::string metodo, nlohmann::ordered_json corpo, std::string referenciaCofre)>;
// Reads a secret by reference; nothing when missing or when the store fails.
using LerSegredoDoExecutor = std::function<base::Tarefa<std::optional<std::string>>(std::string referencia)>;

inline constexpr std::size_t kLimiteRespostaExecutor = 1048576;
inline constexpr std::chrono::seconds kPrazoConexaoExecutor{12};
inline constexpr std::chrono::seconds kPrazoChamadaExecutor{30};

// One fresh HTTP client per call, no redirect followed (so the token goes to
// the configured address only), the answer capped at 1 MiB.
TransporteExecutorExterno transporteHttpExecutorExterno(LerSegredoDoExecutor lerSegredo);

// A client for one executor, built for each use.
class ClienteExecutorExterno {
public:
  ClienteExecutorExterno(ConfiguracaoExecutorExterno configuracao, TransporteExecutorExterno transporte);

  ConfiguracaoExecutorExterno configuracao;
  TransporteExecutorExterno transporte;

  base::Tarefa<CapacidadesExecutorExterno> capacidades();
  base::Tarefa<std::optional<std::int64_t>> estimar(PedidoExecucaoExterna pedido);
  base::Tarefa<ExecucaoExterna> submeter(PedidoExecucaoExterna pedido);
  base::Tarefa<ExecucaoExterna> estado(std::string executionId);
  base::Tarefa<std::vector<nlohmann::ordered_json>> artefatos(std::string executionId);
  base::Tarefa<void> cancelar(std::string executionId);
  // Never fails.
  base::Tarefa<DiagnosticoExecutorExterno> diagnosticar();

private:
  base::Tarefa<nlohmann::ordered_json> _chamar(std::string metodo, nlohmann::ordered_json payload);
  void _conferirPedido(const PedidoExecucaoExterna& pedido) const;
};

// The secret-store operations saving an executor with its token needs.
struct CofreDoExecutor {
  LerSegredoDoExecutor ler;
  std::function<base::Tarefa<void>(std::string referencia, std::string token)> gravar;
  std::function<base::Tarefa<void>(std::string referencia)> apagar;
};
// The secret store's keys ("apikey_" + reference); `store` must outlive it.
CofreDoExecutor cofreDoExecutorNaLoja(Store& store);

class CatalogoExecutoresExternos : public base::Ouvivel {
public:
  static constexpr const char* kNuvemDaCasa = "tamsel-nuvem";

  static CatalogoExecutoresExternos& instance();

  // An unreadable file leaves the catalogue empty and a copy of it aside.
  base::Tarefa<void> carregar();
  // Validates (a failure changes nothing), puts it under its id (a
  // replacement keeps its place), writes the whole file and notifies.
  base::Tarefa<void> salvar(ConfiguracaoExecutorExterno configuracao);
  // Validates, stores a non-blank token under the configuration's reference,
  // saves; a save that fails puts the reference back as it was, so no secret
  // is left under a reference nothing names.
  base::Tarefa<void> salvarComToken(ConfiguracaoExecutorExterno configuracao, std::string token,
                                    CofreDoExecutor cofre);
  base::Tarefa<void> remover(std::string id);
  // The account's home cloud at that address (its token is already stored
  // under "tamsel-nuvem").
  base::Tarefa<ConfiguracaoExecutorExterno> registrarNuvemDaCasa(std::string baseUrl);

  std::vector<ConfiguracaoExecutorExterno> itens() const { return itens_; }
  std::optional<ConfiguracaoExecutorExterno> porId(const std::string& id) const;

  // Tests keep the files in their own folder; empty goes back to the
  // application-support folder.
  static void definirPastaParaTestes(std::string pasta);
  static std::string pastaDosExecutores();

private:
  base::Tarefa<void> _gravar(const std::vector<ConfiguracaoExecutorExterno>& itens);

  std::vector<ConfiguracaoExecutorExterno> itens_;
  banco::Fila gravacoes_;
};

struct RegistroExecucaoExterna {
  std::string localId;
  std::string executorId;
  PedidoExecucaoExterna request;
  std::string remoteId;
  EstadoExecucaoExterna state = EstadoExecucaoExterna::aguardando;
  // Milliseconds since the epoch.
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t estimatedCostCents = 0;
  std::vector<nlohmann::ordered_json> artifacts;
  std::string error;
  // From the last answer; not stored.
  std::int64_t queuePosition = 0;

  static RegistroExecucaoExterna fromJson(const nlohmann::ordered_json& j);
  nlohmann::ordered_json toJson() const;
};

struct PreparacaoExecucaoExterna {
  std::optional<std::int64_t> estimatedCostCents;
};

class ExecucoesExternas : public base::Ouvivel {
public:
  using CriarCliente = std::function<ClienteExecutorExterno(const ConfiguracaoExecutorExterno&)>;
  static constexpr std::size_t kMaximoNoHistorico = 200;

  static ExecucoesExternas& instance();

  // Set at start-up: validates the configuration and builds a client.
  CriarCliente criarCliente;

  base::Tarefa<void> carregar();
  // Newest first.
  std::vector<RegistroExecucaoExterna> registros() const;

  // Once per local id: a confirmed or finished record comes back without a
  // call; an unconfirmed one is sent again with the same id.
  base::Tarefa<RegistroExecucaoExterna> submeter(ConfiguracaoExecutorExterno executor, PedidoExecucaoExterna pedido);
  // Checks platform and estimated cost; records nothing.
  base::Tarefa<PreparacaoExecucaoExterna> preparar(ConfiguracaoExecutorExterno executor, PedidoExecucaoExterna pedido);
  base::Tarefa<void> atualizar(RegistroExecucaoExterna registro, ConfiguracaoExecutorExterno executor);
  // One pass over the unfinished records; a second request while one runs
  // returns at once.
  base::Tarefa<void> reconciliar(const CatalogoExecutoresExternos& catalogo);
  base::Tarefa<void> cancelar(RegistroExecucaoExterna registro, ConfiguracaoExecutorExterno executor);

  bool reconciliando() const { return _reconciliando; }
  // Passes started (tests and the start-up check read it).
  int reconciliacoes() const { return reconciliacoes_; }

  static std::vector<nlohmann::ordered_json> _sanitizarArtefatos(const std::vector<nlohmann::ordered_json>& itens);
  std::string _arquivo() const;

private:
  ClienteExecutorExterno _cliente(const ConfiguracaoExecutorExterno& executor) const;
  RegistroExecucaoExterna* _porLocalId(const std::string& localId);
  base::Tarefa<void> _persistir();
  base::Tarefa<void> _falhou(const std::string& localId, const std::string& erro);

  std::vector<RegistroExecucaoExterna> _execucoes;
  bool _reconciliando = false;
  banco::Fila gravacoes_;
  int reconciliacoes_ = 0;
};

} // namespace zerezi
