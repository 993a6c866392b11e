#pragma once
// Ids of conversations imported from other assistants' session logs: the
// same session always gets the same id, so importing again updates it.
#include <string>
#include <string_view>

namespace zerezi {

struct Importador {
  // "imp-" and the first 40 hex digits of the SHA-256 of
  // "zerezi-import/v2/<source>/<key trimmed and lower-cased>".
  static std::string idLocal(std::string_view fonteId, std::string_view chaveEstavel);
  // The id earlier versions gave: "imp-" and a 30-bit hash of the file's path.
  static std::string idLegado(std::string_view caminho);
};

} // namespace zerezi
