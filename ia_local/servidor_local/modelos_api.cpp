#include "ia_local/servidor_local/modelos_api.hpp"

namespace zerezi {

FalhaApiLocal::FalhaApiLocal(int s, std::string c, std::string m)
    : std::runtime_error(std::move(m)), status(s), code(std::move(c)) {}

namespace falhas_api {
FalhaApiLocal serverStopped() { return {503, "server_stopped", "Server stopped."}; }
FalhaApiLocal modelNotFound() { return {404, "model_not_found", "Choose a model from GET /v1/models."}; }
FalhaApiLocal insufficientMemory() { return {503, "insufficient_memory", "Model exceeds the safe memory budget."}; }
FalhaApiLocal modelsBusy() { return {429, "models_busy", "Loaded models are busy. Try again later."}; }
FalhaApiLocal invalidBackend() { return {503, "invalid_backend", "Local backend unavailable."}; }
FalhaApiLocal modelBusy() { return {429, "model_busy", "This model is busy. Try again later."}; }
FalhaApiLocal modelChanged() {
  return {409, "model_changed", "Restart the local server after switching the main model."};
}
} // namespace falhas_api

struct ModelosApiLocal::Interno {};

ModelosApiLocal::ModelosApiLocal(Iniciar, std::vector<ModeloApiLocal> perfis, std::int64_t ram, std::int64_t vram)
    : perfis_(std::move(perfis)), orcamentoRam_(ram), orcamentoVram_(vram) {}
ModelosApiLocal::~ModelosApiLocal() = default;
base::Tarefa<UsoModeloApi> ModelosApiLocal::adquirir(std::string) { throw falhas_api::serverStopped(); }
base::Tarefa<void> ModelosApiLocal::fechar() { co_return; }
std::vector<std::string> ModelosApiLocal::carregados() const { return {}; }

std::string nomeSeguroDoModeloApi(std::string_view) { return "modelo-local"; }

} // namespace zerezi
