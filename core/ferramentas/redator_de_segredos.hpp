#pragma once
// Secrets out of texts that leave the tool: key blocks, bearer tokens, known
// key prefixes, JWTs and values of secret-looking names become a marker.
#include <string>
#include <string_view>

namespace zerezi {

class RedatorDeSegredos {
public:
  static constexpr const char* kMarcador = "[segredo removido]";
  static std::string redigir(std::string_view texto);
};

} // namespace zerezi
