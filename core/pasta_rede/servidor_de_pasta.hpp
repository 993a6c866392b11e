#pragma once
// Shares one folder of this computer with the person's other devices on the
// local network: a UDP responder that tells where the folder is served, and
// an HTTP server whose every file operation stays inside the folder. A
// device pairs with the six-digit code shown here and then sends the access
// key it got as a bearer token.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

// Sharing could not start; the text is for the person.
class ErroAoCompartilharPasta : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A reference listing or read refused: "reference_outside_project",
// "reference_too_large", "reference_changed" or "reference_timeout".
class ErroDeReferencia : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One resource sample of a task, as the paired device's mission panel reads it.
struct AmostraDeRecursosDaTarefa {
  std::int64_t em = 0; // ms since the epoch
  std::optional<double> cpuPc, memoriaPcMb, discoLivreMb, cpuTarefa, memoriaTarefaMb, discoTarefaMb;
};

// What the snapshot tells of the long mission a task works for.
struct MissaoDaTarefa {
  struct Marco {
    std::int64_t quando = 0;
    std::int64_t ciclo = 0;
    bool checkpoint = false;
  };
  std::string estado;
  std::int64_t ciclo = 0;
  std::int64_t concluidas = 0;
  std::int64_t total = 0;
  std::int64_t custoCentavos = 0;
  std::vector<Marco> marcos; // oldest first
};

class ServidorDePasta {
public:
  static ServidorDePasta& instance();

  // The settings the owner key and the metrics switch are read from, handed in by start-up; read before, it throws.
  void usar(Store& store) { store_.usar(store); }
  void soltar() { store_.soltar(); }
  Store& store() const { return *store_; }

  ServidorDePasta();
  ~ServidorDePasta();
  ServidorDePasta(const ServidorDePasta&) = delete;
  ServidorDePasta& operator=(const ServidorDePasta&) = delete;

  // Stops any share, then shares `pasta` with a fresh code and key; answers
  // the code. Fails with ErroAoCompartilharPasta when the folder is gone.
  std::string ligar(const std::string& pasta);
  // Drops every connection and forgets the code and key.
  void desligar();

  bool ligado() const;
  // The HTTP port, 0 when stopped.
  int porta() const;
  const std::string& raiz() const;
  const std::string& codigo() const;
  // Whether the discovery responder holds its port.
  bool procurando() const;
  // Every start, stop and code renewal.
  base::Ouvivel& alteracoes();

  // The discovery port; tests choose their own so parallel runs do not meet.
  int portaDeProcura = 47654;
  // How long a pairing code lasts, and how many wrong codes one address may
  // send before it is turned away until the code changes.
  std::int64_t validadeDoCodigoMs = 5 * 60 * 1000;
  int tentativasPorAparelho = 5;

  // Where the task snapshot finds a task's resource samples (last 30
  // minutes, stored order) and the long mission of a conversation; empty
  // ones give none.
  std::function<std::vector<AmostraDeRecursosDaTarefa>(const std::string& tarefaId)> amostrasDaTarefa;
  std::function<std::optional<MissaoDaTarefa>(const std::string& conversaId)> missaoDaConversa;

  // The reference operations and the task snapshot behind "/listar",
  // "/ler" and "/tarefas-recursos".
  base::Tarefa<std::vector<ItemArquivo>> listarReferenciaLimitada(std::string pasta, std::string raizDaReferencia,
                                                                  int maxItens);
  base::Tarefa<std::vector<std::uint8_t>> lerReferenciaLimitada(std::string arquivo, std::string raizDaReferencia,
                                                                std::int64_t maxBytes);
  base::Tarefa<nlohmann::json> recursosDasTarefas();

  // Runs on the worker between the reference read and its second look at
  // the file, so a test can change the file there.
  std::function<void(const std::string& arquivo)> depoisDeLerReferencia;

  struct Estado;

private:
  std::unique_ptr<Estado> e_;
  StoreEntregue store_{"ServidorDePasta"};
};

} // namespace zerezi
