#include "core/filas/fila_remota.hpp"

namespace zerezi {

struct FilaRemota::Cauda {};

FilaRemota::FilaRemota(std::string aparelhoId, Enviar enviar, Salvar salvar)
    : aparelhoId(std::move(aparelhoId)), enviar(std::move(enviar)), salvar(std::move(salvar)),
      cauda_(std::make_unique<Cauda>()) {}
FilaRemota::~FilaRemota() = default;

std::int64_t FilaRemota::revisao() const { return 0; }
bool FilaRemota::executor() const { return false; }
bool FilaRemota::pausada() const { return false; }
std::int64_t FilaRemota::limite() const { return 15; }
std::vector<nlohmann::json> FilaRemota::itens() const { return {}; }
std::map<std::string, std::int64_t> FilaRemota::versoesConhecidas() const { return {}; }
bool FilaRemota::finalizando(const std::string&) const { return false; }
nlohmann::json FilaRemota::persistivel() const { return nlohmann::json::object(); }
void FilaRemota::restaurar(const nlohmann::json&) {}
base::Tarefa<void> FilaRemota::sincronizar() { co_return; }
base::Tarefa<void> FilaRemota::adicionar(std::string, nlohmann::json, std::vector<std::string>) { co_return; }
base::Tarefa<nlohmann::json> FilaRemota::operar(std::string, nlohmann::json, std::optional<std::int64_t>) {
  throw ConflitoNaFila("offline");
  co_return nlohmann::json::object();
}
base::Tarefa<bool> FilaRemota::tomarVez(std::string) { co_return false; }
base::Tarefa<void> FilaRemota::pulso(std::string) { co_return; }
base::Tarefa<void> FilaRemota::terminar(std::string, std::string, nlohmann::json) { co_return; }
bool FilaRemota::suportaRequisitos(const std::vector<std::string>& lista) const { return lista.empty(); }
std::vector<std::string> FilaRemota::requisitosDoItem(const nlohmann::json&) { return {}; }
void FilaRemota::autorizarAnexosLocais(const std::string&, const std::vector<std::string>&) {}
bool FilaRemota::anexoLocalAutorizado(const std::string&, const std::string&) const { return false; }

void FilaRemota::fechar() {
  fechada = true;
  leases.clear();
  anexosLocais.clear();
  finalizacoes.clear();
  aoMudar = nullptr;
}

} // namespace zerezi
