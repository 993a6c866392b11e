#pragma once
// The digests of a downloaded package, read from its file in blocks.
#include <string>

namespace zerezi {

struct ResumosDoPacoteMcp {
  std::string sha512;    // raw bytes
  std::string sha256Hex; // lower case
};

// Raises when the file cannot be read or libcrypto cannot be opened.
ResumosDoPacoteMcp resumirPacoteMcp(const std::string& caminho);

} // namespace zerezi
