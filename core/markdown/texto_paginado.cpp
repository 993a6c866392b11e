#include "core/markdown/texto_paginado.hpp"

namespace zerezi {

std::vector<PaginaDoTexto> paginasDoTexto(std::string_view texto, std::size_t porPagina) {
  std::vector<PaginaDoTexto> paginas;
  PaginaDoTexto atual{0, 0, 0, 0};
  std::size_t i = 0;
  while (i < texto.size()) {
    const auto c = static_cast<unsigned char>(texto[i]);
    const std::size_t bytes = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    const std::size_t unidades = bytes == 4 ? 2 : 1;
    // A pair that would cross the limit starts the next page.
    if (atual.fim - atual.inicio + unidades > porPagina) {
      paginas.push_back(atual);
      atual = {atual.fim, atual.fim, atual.fimByte, atual.fimByte};
    }
    atual.fim += unidades;
    atual.fimByte = std::min(texto.size(), atual.fimByte + bytes);
    i += bytes;
  }
  paginas.push_back(atual);
  return paginas;
}

} // namespace zerezi
