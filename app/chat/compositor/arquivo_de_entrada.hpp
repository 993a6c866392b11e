#pragma once
// A file handed to the compose box by the picker, a paste or a drop: a path
// on disk, or bytes in memory (a pasted clipboard image).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zerezi {

struct ArquivoDeEntrada {
  std::string caminho;
  std::string nome; // the last path component
  std::optional<std::int64_t> tamanho;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string mime;
};

} // namespace zerezi
