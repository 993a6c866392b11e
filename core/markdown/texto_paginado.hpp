#pragma once
// A long text cut into pages of at most 12,000 UTF-16 units, never inside
// a surrogate pair, so that no page is laid out whole.
#include <cstddef>
#include <string_view>
#include <vector>

namespace zerezi {

struct PaginaDoTexto {
  std::size_t inicio, fim;         // UTF-16 units, end exclusive
  std::size_t inicioByte, fimByte; // the same in the UTF-8 text

  friend bool operator==(const PaginaDoTexto&, const PaginaDoTexto&) = default;
};

inline constexpr std::size_t kUnidadesPorPagina = 12000;

// One empty page for an empty text. `texto` is valid UTF-8.
std::vector<PaginaDoTexto> paginasDoTexto(std::string_view texto, std::size_t porPagina = kUnidadesPorPagina);

} // namespace zerezi
