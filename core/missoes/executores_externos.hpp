#pragma once
// External executors (other machines that run mission work over HTTP), their
// catalogue and the history of runs handed to them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct ConfiguracaoExecutorExterno {
  std::string id;
  std::string nome;
  std::string baseUrl;
  // The secret-store provider key of its token.
  std::string chaveDoSegredo;
  // ---- long-missions page block: whether its builds may reach the network ----
  bool redePermitida = false;

  // Raises std::invalid_argument for a configuration that cannot be used:
  // no id, or an address that is not http(s) with a host.
  void validar() const;
};

// ---- long-missions page block: what a connection test tells ----
struct CapacidadesExecutorExterno {
  std::vector<std::string> platforms;
  std::int64_t concurrencyLimit = 0;
  std::string name;
  std::string executorVersion;
  std::string system;
  std::string architecture;
  std::int64_t freeDiskBytes = 0;
};

struct DiagnosticoExecutorExterno {
  std::chrono::milliseconds latencia{0};
  std::optional<CapacidadesExecutorExterno> capacidades;
  std::string erro; // empty when the executor answered
};

class ClienteExecutorExterno {
public:
  using LerSegredo = std::function<base::Tarefa<std::optional<std::string>>(std::string chave)>;

  ClienteExecutorExterno(ConfiguracaoExecutorExterno configuracao, LerSegredo lerSegredo);
  const ConfiguracaoExecutorExterno& configuracao() const { return configuracao_; }
  // The executor's token from the secret store.
  base::Tarefa<std::optional<std::string>> token();
  // ---- long-missions page block ----
  // Asks for the capabilities and times the call; never throws.
  base::Tarefa<DiagnosticoExecutorExterno> diagnosticar();

private:
  ConfiguracaoExecutorExterno configuracao_;
  LerSegredo lerSegredo_;
};

class CatalogoExecutoresExternos : public base::Ouvivel {
public:
  static constexpr const char* kNuvemDaCasa = "tamsel-nuvem";

  static CatalogoExecutoresExternos& instance();

  std::vector<ConfiguracaoExecutorExterno> executores;

  base::Tarefa<void> carregar();
  // Adds or updates the house-cloud executor at that address.
  void registrarNuvemDaCasa(const std::string& baseUrl);
  const ConfiguracaoExecutorExterno* porId(const std::string& id) const;

  // ---- long-missions page block: the changes its executors section makes ----
  // Validates (a failure propagates, nothing changes), puts the configuration
  // under its id (in place when it exists), writes the whole file, notifies.
  base::Tarefa<void> salvar(ConfiguracaoExecutorExterno configuracao);
  // Only when one was removed: writes the file and notifies.
  base::Tarefa<void> remover(std::string id);
  // The secret store as the catalogue sees it (the application's keys).
  struct Cofre {
    std::function<base::Tarefa<std::optional<std::string>>(std::string chave)> ler;
    std::function<base::Tarefa<void>(std::string chave, std::string valor)> gravar;
    std::function<base::Tarefa<void>(std::string chave)> apagar;
  };
  // Validates, stores a non-empty token under the configuration's key, then
  // saves; when the save is refused the key gets back what it held before
  // (or goes), so no secret outlives a configuration that was not saved.
  base::Tarefa<void> salvarComToken(ConfiguracaoExecutorExterno configuracao, std::string token, Cofre cofre);
  // For tests: where the executors folder lives instead of the support folder.
  void definirPastaParaTestes(std::string pasta) { pastaDeTestes_ = std::move(pasta); }

private:
  std::string caminhoDoArquivo() const;
  base::Tarefa<void> gravarArquivo(std::vector<ConfiguracaoExecutorExterno> itens);
  std::string pastaDeTestes_;
};

// Tells its listeners when the history changes (the long-missions page listens).
class ExecucoesExternas : public base::Ouvivel {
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
