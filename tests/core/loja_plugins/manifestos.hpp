#pragma once
// Store entries for the store's tests.
#include <string>

#include <nlohmann/json.hpp>

namespace teste {

inline nlohmann::json manifestoDaLoja(const std::string& id, const std::string& autor = "Ana") {
  return {{"schema", "zerezi.plugin.v1"}, {"id", id},          {"nome", "Kit " + id},
          {"versao", "1.0.0"},            {"origem", "externo"}, {"autor", autor},
          {"descricao", "Junta o que já existe."},
          {"componentes", {{{"tipo", "hook"}, {"id", "avisar"}}}}};
}

inline nlohmann::json entradaDaLoja(const std::string& id, const std::string& autor = "Ana") {
  return {{"manifesto", manifestoDaLoja(id, autor)}};
}

} // namespace teste
