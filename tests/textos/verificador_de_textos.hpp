#pragma once
// Finds the literal texts passed to t() or Idioma::texto() in a source tree
// and reports those a language's table lacks.
#include <filesystem>
#include <string>
#include <vector>

namespace teste {

struct TextoSemTraducao {
  std::string arquivo; // relative to the scanned root
  int linha = 0;
  std::string texto;
  std::vector<std::string> idiomas; // the languages that lack it
};

// Every .cpp/.hpp/.h/.cc under `raiz`, skipping the folders named in `fora`
// (at the top level) and any build folder.
std::vector<TextoSemTraducao> textosSemTraducao(const std::filesystem::path& raiz,
                                                const std::vector<std::string>& fora);

std::string relatorio(const std::vector<TextoSemTraducao>& faltas);

} // namespace teste
