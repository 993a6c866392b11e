#pragma once
// A PDF file's first pages as PNG images, for the media viewer.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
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

// While rendering: each page as it is made, on the main loop; a raised
// `parar` ends the work before the next page.
struct AcompanhamentoDoPdf {
  std::function<void(const std::string& png)> aoPaginar;
  std::atomic<bool> parar{false};
};

// Reads and renders on a worker at 110 dots per inch; a file over 25 MiB has
// no preview.
base::Tarefa<PaginasDoPdf> rasterizarPdf(std::string caminho,
                                         std::shared_ptr<AcompanhamentoDoPdf> acompanhar = nullptr);
// The same over bytes already read, on the calling thread.
PaginasDoPdf rasterizarBytes(const std::string& bytes, std::shared_ptr<AcompanhamentoDoPdf> acompanhar = nullptr);
// The first page alone as PNG bytes, or none; on the calling thread.
std::optional<std::string> primeiraPaginaDoPdf(const std::string& bytes);

} // namespace zerezi::galeria
