#pragma once
// The client of the account service's MCP events and scheduled reports.
// Every operation runs inside an account scope: the account snapshot taken
// when the outermost operation starts follows every nested operation and is
// checked after every wait, so nothing read for one account is used or
// stored for another. One HTTP client serves every request until esquecer().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "base/zona.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/mcp/resultado_mcp.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"
#include "data/preferencias/store_entregue.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

class Mcp;
struct ServidorMcp;

// A refusal of the events client that is not about the data's shape: no
// account, the service failed, a clean-up that could not be done.
class ErroDosEventosMcp : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class McpEventosApi {
public:
  // The holder of the client's state; every operation is static.
  static McpEventosApi& instance();

  McpEventosApi();
  ~McpEventosApi();
  McpEventosApi(const McpEventosApi&) = delete;
  McpEventosApi& operator=(const McpEventosApi&) = delete;

  struct Credencial {
    std::string baseUrl;
    std::string chave;
  };
  // The signed-in account's service address and key; none without either.
  using FonteDaCredencial = std::function<base::Tarefa<std::optional<Credencial>>()>;
  // Runs one MCP tool by its full name ("mcp__<slug>__<tool>").
  using ExecutorDeFerramenta =
      std::function<base::Tarefa<ResultadoMcp>(Mcp& mcp, std::string nome, ValorJson argumentos)>;

  // Start-up hands in the credential and the settings store (remote
  // subscription ids live there); tests replace the tool executor, which
  // defaults to Mcp::executar without a conversation.
  static void usarCredencial(FonteDaCredencial fonte);
  static void usarExecutor(ExecutorDeFerramenta executor);
  void usar(Store& store) { store_.usar(store); }
  void soltar() { store_.soltar(); }

  std::int64_t geracao() const { return geracao_; }
  bool temCliente() const { return static_cast<bool>(cliente_); }

  // ---- request machinery ----
  static base::Tarefa<ValorJson> pedir(std::string metodo, std::string caminho,
                                       std::optional<ValorJson> corpo = std::nullopt,
                                       std::optional<std::map<std::string, std::string>> query = std::nullopt);
  // Runs `acao` in the account scope already running, or in a new one bound
  // to a fresh snapshot; the account is checked before and after.
  template <typename T>
  static base::Tarefa<T> _naSessao(std::function<base::Tarefa<T>()> acao);
  // Raises ContaMudou when the running scope's account is no longer current.
  static void _conferir();
  // Every running scope fails its next check; the HTTP client is closed.
  static void esquecer();
  // The public HTTPS address of a server (query and fragment dropped), or "".
  static std::string urlPublicaDoMcp(const std::string& endereco);
  // The settings key of the server-side id of a service subscription.
  static std::string _chaveRemota(const std::string& id);
  // The list under `chave`, each element read by `ler`.
  template <typename T>
  static std::vector<T> _lista(const ValorJson& objeto, const char* chave, T (*ler)(const ValorJson&));

  // ---- events ----
  static base::Tarefa<std::vector<TipoDeEventoMcp>> tipos(Mcp& mcp, ServidorMcp servidor);
  static base::Tarefa<std::vector<AssinaturaDeEventos>> listarAssinaturas();
  static base::Tarefa<ValorJson> assinar(std::string slug, std::vector<std::string> tipos, std::string urlDoServidor);
  static base::Tarefa<void> cancelar(std::string id);
  static base::Tarefa<AssinaturaDeEventos> ligarNotificacoes(Mcp& mcp, ServidorMcp servidor,
                                                             std::vector<std::string> tipos);
  static base::Tarefa<void> desligarNotificacoes(Mcp& mcp, ServidorMcp servidor, AssinaturaDeEventos assinatura);
  static base::Tarefa<PreferenciasDeEventos> preferencias(std::string slug);
  static base::Tarefa<void> salvarPreferencias(std::string slug, PreferenciasDeEventos preferencias);

  // ---- scheduled reports ----
  static base::Tarefa<std::vector<RelatorioProgramado>> listarRelatorios();
  static base::Tarefa<RelatorioProgramado> criarRelatorio(AgendaDeRelatorio agenda, std::string fuso,
                                                          std::string urlDoServidor, std::string nome,
                                                          std::string pedido, std::string slug);
  static base::Tarefa<void> editarRelatorio(std::string id, AgendaDeRelatorio agenda, std::string fuso,
                                            std::string nome, std::string pedido);
  static base::Tarefa<void> removerRelatorio(std::string id);
  static base::Tarefa<void> pausarRelatorio(std::string id);
  static base::Tarefa<void> retomarRelatorio(std::string id);

private:
  struct Sessao {
    InstantaneoDaConta instantaneo;
    std::shared_ptr<const base::Zona> zona;
  };
  // Joins the running scope or binds a fresh snapshot; checked either way.
  static Sessao _abrirSessao();
  static void _fecharSessao(const Sessao& sessao);
  static std::vector<ValorJson> _elementos(const ValorJson& objeto, const char* chave);
  static base::Tarefa<ResultadoMcp> _executar(Mcp& mcp, const ServidorMcp& servidor, const char* ferramenta,
                                              ValorJson argumentos);

  ContextoDaContaApi contexto_;
  std::shared_ptr<transporte::ClienteHttp> cliente_;
  base::Cancelamento fechamento_;
  std::int64_t geracao_ = 0;
  FonteDaCredencial credencial_;
  ExecutorDeFerramenta executor_;
  StoreEntregue store_{"McpEventosApi"};
};

template <typename T>
base::Tarefa<T> McpEventosApi::_naSessao(std::function<base::Tarefa<T>()> acao) {
  const Sessao sessao = _abrirSessao();
  auto tarefa = base::criarNaZona(sessao.zona, acao);
  if constexpr (std::is_void_v<T>) {
    co_await std::move(tarefa);
    _fecharSessao(sessao);
  } else {
    T resultado = co_await std::move(tarefa);
    _fecharSessao(sessao);
    co_return resultado;
  }
}

template <typename T>
std::vector<T> McpEventosApi::_lista(const ValorJson& objeto, const char* chave, T (*ler)(const ValorJson&)) {
  std::vector<T> lista;
  for (const auto& elemento : _elementos(objeto, chave)) lista.push_back(ler(elemento));
  return lista;
}

} // namespace zerezi
