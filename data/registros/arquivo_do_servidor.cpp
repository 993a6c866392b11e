#include "data/registros/arquivo_do_servidor.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

std::optional<ArquivoDoServidor> ArquivoDoServidor::deJson(const nlohmann::ordered_json& valor) {
  if (!valor.is_object()) return std::nullopt;
  auto texto = [&](const char* chave) -> std::string {
    auto it = valor.find(chave);
    if (it == valor.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  ArquivoDoServidor a{texto("nome"), texto("url"), texto("detalhe")};
  if (a.nome.empty() || a.url.rfind("https://", 0) != 0) return std::nullopt;
  return a;
}

} // namespace zerezi
