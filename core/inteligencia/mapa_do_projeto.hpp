#pragma once
// What is known of a project's files: their paths relative to the root and
// the symbols found in each ("kind name · linha N").
#include <string>
#include <vector>

namespace zerezi {

struct ArquivoIndexado {
  std::string caminho;
  std::vector<std::string> simbolos;
};

struct MapaDoProjeto {
  std::string raiz;
  std::vector<ArquivoIndexado> arquivos;
};

} // namespace zerezi
