#pragma once
// A file the maker's service prepared during an answer.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct ArquivoDoServidor {
  std::string nome;
  std::string url;
  std::string detalhe;

  // A ready file: an object with a non-empty "nome" and a "url" beginning
  // with "https://" ("detalhe" read as detail); none otherwise.
  static std::optional<ArquivoDoServidor> deJson(const nlohmann::ordered_json& valor);

  friend bool operator==(const ArquivoDoServidor&, const ArquivoDoServidor&) = default;
};

} // namespace zerezi
