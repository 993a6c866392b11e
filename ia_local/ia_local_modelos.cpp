// The local AI's operations on models: the catalogue, downloads with their
// licences, removal of this system's own models, families and logos.
#include <memory>
#include <optional>
#include <string>

#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"

namespace zerezi {

base::Tarefa<void> IaLocal::carregarCatalogo() { co_return; }

std::shared_ptr<Download> IaLocal::baixar(const ModeloParaBaixar& modelo) {
  return baixador().baixar(modelo, pastaDeModelos());
}

bool IaLocal::licencaJaAceita(const ModeloParaBaixar&) const { return false; }

base::Tarefa<void> IaLocal::cancelarDownload(std::string id) { co_await baixador().cancelar(std::move(id)); }

base::Tarefa<bool> IaLocal::remover(ModeloNoPc) { co_return false; }

std::optional<std::string> IaLocal::sugestaoEmDownload() const { return std::nullopt; }

std::optional<FamiliaDoCatalogo> IaLocal::familia(const std::string&) const { return std::nullopt; }

std::string IaLocal::logoDe(const std::string&, const std::string&) const { return {}; }

} // namespace zerezi
