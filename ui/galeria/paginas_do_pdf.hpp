#pragma once
// A PDF file's first pages as PNG images, for the media viewer.
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi::galeria {

struct PaginasDoPdf {
  std::vector<std::string> pngs; // in page order, at most 60
  // No preview: too large, unreadable, or failing before its first page.
  bool semPrevia = false;
  // Every page wanted was made (false when rendering stopped midway).
  bool terminou = false;
};

// Reads and renders on a worker at 110 dots per inch; a file over 25 MiB has
// no preview.
base::Tarefa<PaginasDoPdf> rasterizarPdf(std::string caminho);
// The same over bytes already read.
PaginasDoPdf rasterizarBytes(const std::string& bytes);

} // namespace zerezi::galeria
