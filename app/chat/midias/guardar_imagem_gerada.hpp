#pragma once
// Downloads of images that answers only linked, kept in the library.
#include <cstdint>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

struct ImagemSalva {
  std::string caminho;
  std::string mime;
  std::int64_t tamanho = 0;
};

// An HTTPS image (status 200, an image type, at most 8 MiB) stored in the
// library's imagens/privadas (or imagens/geradas) folder under the SHA-256 of
// its bytes. None on any failure.
base::Tarefa<std::optional<ImagemSalva>> guardarImagemGerada(std::string endereco, bool privada = false);

// The folder of images kept privately at the person's request.
std::string pastaPrivadaDaBiblioteca();

} // namespace zerezi
