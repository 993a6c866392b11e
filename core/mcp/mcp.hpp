#pragma once
// The configured MCP servers. Servers are stored, switched and removed here;
// the sessions that open a server's channel report what it serves through
// `canais`, and the tools offered to a model are read from there.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class Store;

struct ServidorMcp {
  std::string nome;
  std::string slug; // empty: derived from the name
  std::string url;
  std::string token;
  bool tokenNoCofre = false;
  std::string comando;
  std::string versaoCatalogo;
  bool processoLocal = false;
  std::string aparelhoOrigem;
  bool ligado = true;
  bool exclusivo = false;
  bool permiteProjetoLocal = false;
  bool permiteProjetoRemoto = false;
  // Only a reference to a process installed on another computer of the
  // account: nothing of it runs here.
  bool referenciaLocal = false;
  int timeoutFerramentaSegundos = 60;
  // Came with the account's list.
  bool daConta = false;

  // The stored slug, else the name in lower case with every other run of
  // characters as "_".
  std::string slugEfetivo() const;
  nlohmann::json toJson() const;
  static ServidorMcp fromJson(const nlohmann::json& mapa);
};

enum class EstadoMcp { conectando, pronto, erro, desligado, incompativel };

// What the open channel of one server reported.
struct CanalMcp {
  EstadoMcp estado = EstadoMcp::desligado;
  // As the server lists them: `nome` is the tool's own name.
  std::vector<FerramentaSpec> ferramentas;
  // The server's `initialize` answer announced resources or prompts.
  bool recursos = false;
  bool prompts = false;
  // When the tool list was last read (ms); none before the first listing.
  std::optional<std::int64_t> lidasEm;
};

class Mcp : public base::Ouvivel {
public:
  static Mcp& instance();

  // The store the list lives in, handed in by start-up; the list in memory
  // starts again empty. Read before, it throws.
  void usar(Store& store);
  void soltar() { store_.soltar(); }

  std::vector<ServidorMcp> servidores;

  // Set by the application state at boot.
  std::function<base::Tarefa<void>()> sincronizar;
  // The slugs a conversation may use; none means no restriction.
  std::function<base::Tarefa<std::optional<std::set<std::string>>>(std::string conversaId)> escopoDaConversa;

  // ---- channels and their tools (mcp_ferramentas.cpp) ----
  // By slug. Filled by the sessions that open the channels.
  std::map<std::string, CanalMcp> canais;
  // Lists a connected server's tools again; set by the sessions.
  std::function<base::Tarefa<void>(std::string slug)> atualizarFerramentas;
  static constexpr std::int64_t kFerramentasVelhasMs = 600000;

  EstadoMcp estadoDe(const ServidorMcp& servidor) const;
  std::vector<FerramentaSpec> ferramentasDe(const ServidorMcp& servidor) const;
  // The tools of the given servers as offered to a model, in list order:
  // "mcp__<slug>__<tool>", then the resource and the prompt tools.
  std::vector<FerramentaSpec> especsPara(const std::set<std::string>& slugs) const;
  // Starts listing again, without waiting, the tools of every connected
  // server whose list is 600 s old or was never read.
  void relerFerramentasSeVelhas(std::int64_t agoraMs);
  void relerFerramentasSeVelhas();
  // "[Servidor MCP: <nome>]" before a tool's description.
  static std::string descricaoComServidor(const ServidorMcp& servidor, const std::string& descricao);

  base::Tarefa<void> carregar();
  void acordar();
  base::Tarefa<void> fecharTodos();
  // An error text, or none.
  base::Tarefa<std::optional<std::string>> adicionar(ServidorMcp servidor, bool aguardarConexao = false);
  base::Tarefa<void> remover(ServidorMcp servidor);
  base::Tarefa<void> alternar(ServidorMcp servidor, bool ligado);
  base::Tarefa<void> conectar(ServidorMcp servidor);
  std::vector<ServidorMcp> comSlug(const std::string& slug) const;

  // ---- servers of the account (mcp_da_conta.cpp) ----
  static constexpr const char* kSlugDaCasa = "zerezi_casa";
  // Every server of this device but the home server.
  std::vector<ServidorMcp> externos() const;
  // Puts the account's list in place of the account servers here. A server
  // that runs a command on this computer stays off until the person turns it
  // on here.
  base::Tarefa<void> substituirRemotosDaConta(std::vector<ServidorMcp> lista, bool manterCasa);
  // Whether it may be switched on on this computer.
  bool ligadoAqui(const ServidorMcp& servidor) const;
  static bool rodaComandoLocal(const ServidorMcp& servidor);

private:
  Store& store() const;
  base::Tarefa<void> salvar();
  void pedirSincronizacao();

  StoreEntregue store_{"Mcp"};
};

} // namespace zerezi
