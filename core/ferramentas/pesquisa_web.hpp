#pragma once
// The saved web-search servers and the active one.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Store;

// One result of a web search.
struct ResultadoPesquisa {
  std::string titulo;
  std::string url;
  std::string trecho;
  std::string fonte;

  friend bool operator==(const ResultadoPesquisa&, const ResultadoPesquisa&) = default;
};

// A web search that failed; the text is for the person.
class FalhaPesquisa : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PesquisaWeb : public base::Ouvivel {
public:
  static PesquisaWeb& instance();

  PesquisaWeb();
  ~PesquisaWeb() override;

  base::Tarefa<void> carregar(Store& store);

  std::vector<nlohmann::json> servidores;
  std::optional<std::string> ativo;

  // The chosen custom search server, or none (then the account's own search
  // serves). Valid until the list changes.
  const nlohmann::json* servidorAtivo() const;
  bool usaServidorPersonalizado() const { return servidorAtivo() != nullptr; }

  // Searches on the active server, with its stored key (FalhaPesquisa with
  // a text for the person on every failure).
  base::Tarefa<std::vector<ResultadoPesquisa>> pesquisar(std::string consulta, int limite);

private:
  Store* store_ = nullptr;
};

} // namespace zerezi
