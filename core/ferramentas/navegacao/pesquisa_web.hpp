#pragma once
// The saved web-search servers, the active one, and the search on it.
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class Store;

// In this order on the settings page; the name is what is stored.
enum class TipoServidorPesquisa { searxng, openWebUi, brave, tavily };

inline constexpr std::array<TipoServidorPesquisa, 4> kTiposDeServidorPesquisa = {
    TipoServidorPesquisa::searxng, TipoServidorPesquisa::openWebUi, TipoServidorPesquisa::brave,
    TipoServidorPesquisa::tavily};

const char* nomeDoTipo(TipoServidorPesquisa tipo);
// "SearXNG", "OpenWebUI", "Brave Search", "Tavily": shown as they are.
const char* rotuloDoTipo(TipoServidorPesquisa tipo);
// The address used when a server has none: an example address for the
// self-hosted kinds, the public service for the others.
const char* enderecoDoTipo(TipoServidorPesquisa tipo);
// Brave and Tavily refuse a search without a key.
bool tipoExigeChave(TipoServidorPesquisa tipo);

// The id of the account's own search, which needs no server.
inline constexpr const char* kPesquisaDaCasa = "zerezi_auto";

// One configured server.
struct ServidorPesquisa {
  std::string id;
  std::string nome;
  TipoServidorPesquisa tipo = TipoServidorPesquisa::searxng;
  std::string endpoint; // as typed; empty: the kind's address
  bool ativo = true;    // may be selected

  static ServidorPesquisa fromJson(const nlohmann::json& j);
  nlohmann::json toJson() const;

  friend bool operator==(const ServidorPesquisa&, const ServidorPesquisa&) = default;
};

// One result of a web search.
struct ResultadoPesquisa {
  std::string titulo;
  std::string url;
  std::string trecho;
  std::string fonte;

  friend bool operator==(const ResultadoPesquisa&, const ResultadoPesquisa&) = default;
};

// A web search or server check that failed; the text is for the person.
class FalhaPesquisa : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PesquisaWeb : public base::Ouvivel {
public:
  static PesquisaWeb& instance();

  PesquisaWeb();
  ~PesquisaWeb() override;

  // Reads the list and the active id the first time only; later calls only
  // change the store used. Does not notify.
  base::Tarefa<void> carregar(Store& store);
  // Forgets what was loaded, as a new process would start (tests use it).
  void esquecer();

  std::vector<ServidorPesquisa> servidores() const { return servidores_; }
  const std::string& idAtivo() const { return idAtivo_; }
  // The chosen custom server, or none (then the account's own search serves).
  std::optional<ServidorPesquisa> servidorAtivo() const;
  bool usaServidorPersonalizado() const { return servidorAtivo().has_value(); }
  bool usaPesquisaDaCasa() const { return !usaServidorPersonalizado(); }

  // A server that may be selected, or automatic mode for any other id.
  base::Tarefa<void> selecionar(std::string id);
  // Adds or replaces; a given key that is not blank is stored for it.
  base::Tarefa<void> salvar(ServidorPesquisa servidor, std::optional<std::string> chave);
  base::Tarefa<void> remover(std::string id);
  base::Tarefa<bool> possuiChave(std::string id);
  // A fixed query on a server, saved or not; a blank key falls back to the stored one.
  base::Tarefa<std::vector<ResultadoPesquisa>> testar(ServidorPesquisa servidor, std::optional<std::string> chave);
  // On the active server, with its stored key.
  base::Tarefa<std::vector<ResultadoPesquisa>> pesquisar(std::string consulta, int limite);

  // A name and an address a search can be built on (FalhaPesquisa otherwise).
  static void validar(const ServidorPesquisa& servidor);

private:
  Store& store() const;

  std::vector<ServidorPesquisa> servidores_;
  std::string idAtivo_ = kPesquisaDaCasa;
  StoreEntregue store_{"PesquisaWeb"};
  bool carregado_ = false;
};

namespace pesquisa_web {

// The search address of a server for a query (FalhaPesquisa on a bad address).
std::string enderecoDeBusca(const ServidorPesquisa& servidor, const std::string& consulta);
// Runs one search on `servidor` with `chave` (empty: none).
base::Tarefa<std::vector<ResultadoPesquisa>> pesquisarNo(ServidorPesquisa servidor, std::string consulta,
                                                         std::string chave, int limite);

} // namespace pesquisa_web

} // namespace zerezi
