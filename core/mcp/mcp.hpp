#pragma once
// The configured MCP servers. Only the list is kept here for now: servers are
// stored, switched and removed, but no MCP session is opened yet.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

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
  int timeoutFerramentaSegundos = 60;
  // Came with the account's list.
  bool daConta = false;

  // The stored slug, else the name in lower case with every other run of
  // characters as "_".
  std::string slugEfetivo() const;
  nlohmann::json toJson() const;
  static ServidorMcp fromJson(const nlohmann::json& mapa);
};

class Mcp : public base::Ouvivel {
public:
  static Mcp& instance();

  // The store the list lives in (the process's store until told); the list
  // in memory starts again empty.
  void usar(Store& store);

  std::vector<ServidorMcp> servidores;

  // Set by the application state at boot.
  std::function<base::Tarefa<void>()> sincronizar;
  std::function<std::vector<std::string>(const std::string&)> escopoDaConversa;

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

  Store* store_ = nullptr;
};

} // namespace zerezi
