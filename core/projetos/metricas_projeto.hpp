#pragma once
// Facts about the folder a project lives in: files, sizes, free space, last
// change, the machine that holds it and git's pending changes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class ClienteSsh;

struct MetricasProjeto {
  std::optional<std::int64_t> arquivos;
  std::optional<std::int64_t> bytes;
  std::optional<std::int64_t> bytesLivres;
  std::optional<std::int64_t> ultimaEdicaoMs;
  std::optional<std::string> sistema;
  std::optional<std::string> arquitetura;
  std::optional<std::int64_t> mudancas;
  // A budget ran out or a step failed.
  bool parcial = false;

  // The form the LAN-folder service answers; only set fields, then "parcial".
  nlohmann::json toMap() const;
  // Raises nlohmann::json::type_error for a count that is not a number.
  static MetricasProjeto fromMap(const nlohmann::json& mapa);
  // Nothing known: shown as metrics unavailable.
  bool vazia() const;
};

struct LimitesDaColeta {
  std::int64_t itens = 100000;
  std::int64_t milissegundos = 6000;
};

// None of these fails for a missing folder, a failing command or a time-out.
base::Tarefa<MetricasProjeto> coletarMetricasProjetoLocal(std::string caminho, LimitesDaColeta limites = {});
base::Tarefa<nlohmann::json> coletarMapaMetricasProjetoLocal(std::string caminho, LimitesDaColeta limites = {});
base::Tarefa<MetricasProjeto> coletarMetricasProjetoSsh(ClienteSsh& cliente, std::string caminho);
// The same, asking for the connection before each script: a connection
// closed meanwhile (none) counts as a failed script.
base::Tarefa<MetricasProjeto> coletarMetricasProjetoSsh(std::function<ClienteSsh*()> cliente, std::string caminho);
base::Tarefa<std::optional<std::int64_t>> espacoLivreProjetoLocal(std::string caminho);
base::Tarefa<std::optional<std::int64_t>> espacoLivreProjetoSsh(ClienteSsh& cliente, std::string caminho);
std::string formatarBytesProjeto(std::int64_t bytes);

// The pieces of the SSH collection, named for their tests.
namespace metricas_ssh {
// Between single quotes, each inner quote closed, escaped and reopened.
std::string citar(const std::string& texto);
// "timeout <s> sh -c <script> sh <folder>": the folder is $1 inside.
std::string comando(int segundos, const std::string& script, const std::string& pasta);
extern const char* const kScriptDoSistema;
extern const char* const kScriptDosArquivos;
// The two scripts' key=value lines read into a record.
MetricasProjeto ler(const std::string& saidaDoSistema, const std::string& saidaDosArquivos, bool falhou);
} // namespace metricas_ssh

} // namespace zerezi
