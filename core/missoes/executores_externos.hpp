#pragma once
// External executors (other machines that run mission work over HTTP), their
// catalogue and the history of runs handed to them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

struct ConfiguracaoExecutorExterno {
  std::string id;
  std::string nome;
  std::string baseUrl;
  // The secret-store provider key of its token.
  std::string chaveDoSegredo;

  // Raises std::invalid_argument for a configuration that cannot be used:
  // no id, or an address that is not http(s) with a host.
  void validar() const;
};

class ClienteExecutorExterno {
public:
  using LerSegredo = std::function<base::Tarefa<std::optional<std::string>>(std::string chave)>;

  ClienteExecutorExterno(ConfiguracaoExecutorExterno configuracao, LerSegredo lerSegredo);
  const ConfiguracaoExecutorExterno& configuracao() const { return configuracao_; }
  // The executor's token from the secret store.
  base::Tarefa<std::optional<std::string>> token();

private:
  ConfiguracaoExecutorExterno configuracao_;
  LerSegredo lerSegredo_;
};

class CatalogoExecutoresExternos {
public:
  static constexpr const char* kNuvemDaCasa = "tamsel-nuvem";

  static CatalogoExecutoresExternos& instance();

  std::vector<ConfiguracaoExecutorExterno> executores;

  base::Tarefa<void> carregar();
  // Adds or updates the house-cloud executor at that address.
  void registrarNuvemDaCasa(const std::string& baseUrl);
  const ConfiguracaoExecutorExterno* porId(const std::string& id) const;
};

class ExecucoesExternas {
public:
  using FabricaDeClientes =
      std::function<std::unique_ptr<ClienteExecutorExterno>(const ConfiguracaoExecutorExterno&)>;

  static ExecucoesExternas& instance();

  FabricaDeClientes fabrica;

  base::Tarefa<void> carregar();
  // Refreshes the unfinished runs from their executors.
  base::Tarefa<void> reconciliar(const CatalogoExecutoresExternos& catalogo);
  int reconciliacoes() const { return reconciliacoes_; }

private:
  int reconciliacoes_ = 0;
};

} // namespace zerezi
