#pragma once
// The local API's engines: the profiles it offers, at most four engines
// loaded within a memory budget, one lease per request.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// An API failure, turned into an OpenAI-shaped error reply.
struct FalhaApiLocal : std::runtime_error {
  int status;
  std::string code;
  FalhaApiLocal(int status, std::string code, std::string message);
  std::string message() const { return what(); }
};

namespace falhas_api {
FalhaApiLocal serverStopped();
FalhaApiLocal modelNotFound();
FalhaApiLocal insufficientMemory();
FalhaApiLocal modelsBusy();
FalhaApiLocal invalidBackend();
FalhaApiLocal modelBusy();
FalhaApiLocal modelChanged();
FalhaApiLocal memoryGone();
FalhaApiLocal modelChangedAoEncaminhar();
FalhaApiLocal ipDenied();
FalhaApiLocal originDenied();
FalhaApiLocal invalidApiKey();
FalhaApiLocal notFound();
FalhaApiLocal methodNotAllowed();
FalhaApiLocal serverBusy();
FalhaApiLocal invalidContentType();
FalhaApiLocal bodyTooLarge();
FalhaApiLocal timeout();
FalhaApiLocal invalidJson();
FalhaApiLocal invalidModel();
FalhaApiLocal modelEndpointMismatch();
FalhaApiLocal backendRedirect();
FalhaApiLocal backendUnavailable();
} // namespace falhas_api

struct ModeloApiLocal {
  std::string nome;
  std::int64_t bytesRam = 0;
  std::int64_t bytesVram = 0;
  bool lento = false;
  bool embedding = false;
};

struct DestinoApiLocal {
  std::string base; // "http://127.0.0.1:<port>/v1"
  std::string chave;
  std::optional<std::string> modelo;
  std::function<bool()> disponivel;
  std::function<base::Tarefa<void>()> fechar;
};

struct UsoModeloApi {
  DestinoApiLocal destino;
  std::function<void()> liberar; // only the first call counts
};

class ModelosApiLocal {
public:
  static constexpr std::size_t kMaxCarregados = 4;
  using Iniciar = std::function<base::Tarefa<DestinoApiLocal>(ModeloApiLocal)>;

  // Raises std::invalid_argument "Invalid model descriptor".
  ModelosApiLocal(Iniciar iniciar, std::vector<ModeloApiLocal> perfis, std::int64_t orcamentoRam,
                  std::int64_t orcamentoVram);
  ~ModelosApiLocal();
  ModelosApiLocal(const ModelosApiLocal&) = delete;
  ModelosApiLocal& operator=(const ModelosApiLocal&) = delete;

  base::Tarefa<UsoModeloApi> adquirir(std::string nome);
  base::Tarefa<void> fechar();
  std::vector<std::string> carregados() const;
  const std::vector<ModeloApiLocal>& perfis() const { return perfis_; }
  std::int64_t orcamentoRam() const { return orcamentoRam_; }
  std::int64_t orcamentoVram() const { return orcamentoVram_; }

  struct Interno;

private:
  std::vector<ModeloApiLocal> perfis_;
  std::int64_t orcamentoRam_;
  std::int64_t orcamentoVram_;
  std::shared_ptr<Interno> d_;
};

std::string nomeSeguroDoModeloApi(std::string_view texto);

} // namespace zerezi
