#pragma once
// A link taken apart the way the recognisers read it: scheme and host in
// lower case, path segments and query values percent-decoded.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

struct LinkAnalisado {
  std::string esquema;
  std::string host;
  std::vector<std::string> segmentos;
  // A key given twice keeps its last value.
  std::map<std::string, std::string> parametros;

  // The query value of `chave`, empty when missing.
  std::string parametro(const std::string& chave) const;
};

// Surrounding white space is ignored. Nothing for text that is not an
// address, or whose escapes are broken or decode to invalid UTF-8.
std::optional<LinkAnalisado> analisarLink(std::string_view link);

// Five groups of hex digits 8-4-4-4-12, version 1 to 8, variant 8, 9, a or b;
// either case.
bool ehUuid(std::string_view texto);

} // namespace zerezi
