#include "data/registros/arquivo_do_servidor.hpp"

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"

namespace zerezi {

std::optional<ArquivoDoServidor> ArquivoDoServidor::deJson(const nlohmann::ordered_json& valor) {
  if (!valor.is_object()) return std::nullopt;
  using base::campo::formaDeTexto;
  ArquivoDoServidor a{formaDeTexto(valor, "nome"), formaDeTexto(valor, "url"), formaDeTexto(valor, "detalhe")};
  if (a.nome.empty() || a.url.rfind("https://", 0) != 0) return std::nullopt;
  return a;
}

} // namespace zerezi
