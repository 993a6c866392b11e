#include "core/filas/anexos_da_fila.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

base::Tarefa<std::vector<nlohmann::json>> prepararAnexosDaFila(LeitorDeAnexo, bool, std::vector<nlohmann::json> partes) {
  co_return partes;
}

base::Tarefa<std::vector<nlohmann::json>> abrirAnexosDaFila(std::string, bool, GravadorDeAnexo,
                                                            std::vector<nlohmann::json> partes, AutorizadorDeAnexo) {
  co_return partes;
}

std::string _fingerprintDoAnexoDaFila(const nlohmann::json&) { return {}; }

} // namespace zerezi
