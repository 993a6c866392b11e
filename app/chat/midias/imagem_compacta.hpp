#pragma once
// Compaction of pictures into JPEGs cheap to store, sync and send to models.
#include <cstdint>
#include <vector>

#include "app/chat/midias/guardar_imagem_gerada.hpp"
#include "base/tarefa.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi::imagem_compacta {

struct Compactada {
  std::vector<std::uint8_t> bytes;
  int largura = 0;
  int altura = 0;
};

// At most 1920 px on the longer side and 716,800 bytes where the picture
// allows it; transparency becomes white. Pure: safe on a worker. Raises
// std::invalid_argument("imagem inválida ou formato não suportado").
Compactada compactarImagemEmBytes(const std::vector<std::uint8_t>& bytes);

// Compacts on a worker and writes "<µs>-<12 hex of the SHA-256>.jpg" into
// the library's "imagens" folder.
base::Tarefa<ImagemSalva> guardarImagemCompactada(std::vector<std::uint8_t> bytes);

// A tool's image as models receive it: the compacted JPEG, made on a worker.
base::Tarefa<ImagemDaFerramenta> imagemParaOModelo(ImagemDaFerramenta imagem);

} // namespace zerezi::imagem_compacta
