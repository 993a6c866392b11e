#pragma once
// The decisions of the recovery page, the connectors block and the deletion
// dialog, apart from their widgets.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// What the service says of the recovery address.
struct EstadoDaRecuperacao {
  std::string endereco;
  bool confirmado = false;
  // A code was mailed to an address not yet confirmed.
  bool codigoPendente = false;
};
// From the answer of GET /zu/recuperacao; only `confirmado: true` confirms.
EstadoDaRecuperacao estadoDaRecuperacao(const nlohmann::json& resposta);

// The recovery page's text for a failure: the words after "message:" up to
// the next comma, else a fixed text (translated).
std::string textoDaFalhaDaRecuperacao(std::string_view erro);

// The connector objects of GET /zu/conectores, in order. An absent list is
// empty; a `conectores` that is not a list throws std::runtime_error.
std::vector<nlohmann::json> conectoresDaResposta(const nlohmann::json& resposta);
// Only the value true counts.
bool conectorLigado(const nlohmann::json& conector);
// The text of a field when it is one, else empty.
std::string textoDoConector(const nlohmann::json& conector, const char* campo);
// The row's second line (translated).
std::string situacaoDoConector(const nlohmann::json& conector, bool trabalhando);

// The failure's text with its first "Exception: " taken out, wherever it is.
std::string semPrimeiraExcecao(std::string_view erro);

// The address of a document of the product's web site: the base address the
// build was given, then `caminho` ("/termos/").
std::string enderecoDoDocumento(std::string_view caminho);

} // namespace zerezi
