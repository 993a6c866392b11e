#pragma once
// Project paths handed to anyone but the person at this computer (a paired
// device, a mission's review, a checkpoint): a relative path checked and put
// in one form, and whether it names credentials or a repository's insides.
#include <string>
#include <string_view>

namespace zerezi {

class ArquivosDoExecutor {
public:
  // The path trimmed, with "/" between non-empty names; the empty text for a
  // blank path. Raises std::invalid_argument("invalid_relative_path") for an
  // absolute path, a drive letter, "." or "..", a NUL, a name of 256 or more
  // or a path of more than 1024 (UTF-16 units, as the requester counts).
  static std::string normalizarRelativo(std::string_view caminho);
  // Raises like normalizarRelativo. A sensitive folder makes everything
  // below it sensitive.
  static bool sensivel(std::string_view caminho);
};

} // namespace zerezi
