#include "sync/chaves_da_fila.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

ChaveDaFilaInvalida::ChaveDaFilaInvalida() : std::runtime_error("envelope de chave da fila inválido") {}

EscopoDaChaveDaFila::EscopoDaChaveDaFila(std::string contaId, std::string aparelhoId, std::string conversaId,
                                         std::string pareamentoId, std::int64_t expiraEmMs, std::string digestDaPublica)
    : contaId_(std::move(contaId)), aparelhoId_(std::move(aparelhoId)), conversaId_(std::move(conversaId)),
      pareamentoId_(std::move(pareamentoId)), expiraEmMs_(expiraEmMs), digestDaPublica_(std::move(digestDaPublica)) {}

nlohmann::ordered_json EscopoDaChaveDaFila::metadados() const { throw ChaveDaFilaInvalida(); }
std::string EscopoDaChaveDaFila::autenticacao() const { throw ChaveDaFilaInvalida(); }
void EscopoDaChaveDaFila::_validar(std::int64_t) const { throw ChaveDaFilaInvalida(); }

ParDeChaves ChavesDaFila::novoPar() { throw ChaveDaFilaInvalida(); }
std::string ChavesDaFila::novoSegredo() { throw ChaveDaFilaInvalida(); }
Bytes ChavesDaFila::publicaDe(const Bytes&) { throw ChaveDaFilaInvalida(); }
std::string ChavesDaFila::digestPublica(const Bytes&) { throw ChaveDaFilaInvalida(); }
Bytes ChavesDaFila::_derivar(const ParDeChaves&, const Bytes&, const EscopoDaChaveDaFila&) { throw ChaveDaFilaInvalida(); }
nlohmann::ordered_json ChavesDaFila::selar(const EscopoDaChaveDaFila&, const Bytes&, std::string_view) {
  throw ChaveDaFilaInvalida();
}
std::string ChavesDaFila::abrir(const EscopoDaChaveDaFila&, const nlohmann::json&, const Bytes&) {
  throw ChaveDaFilaInvalida();
}
std::string ChavesDaFila::b64(std::string_view) { throw ChaveDaFilaInvalida(); }
std::string ChavesDaFila::b64(const Bytes&) { throw ChaveDaFilaInvalida(); }
Bytes ChavesDaFila::deB64(std::string_view) { throw ChaveDaFilaInvalida(); }
std::int64_t ChavesDaFila::agoraUs() { return 0; }

} // namespace zerezi
