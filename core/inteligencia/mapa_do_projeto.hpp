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
  // The project's name and the entries of its root folder (folders end in
  // "/"), as the turn's context shows them until the full index exists.
  std::string nome;
  std::vector<std::string> nivelDeCima;
  bool truncado = false;

  // The block the system prompt of a turn on this project carries; the
  // request will pick the relevant files once the index ranks them.
  std::string contextoPara(const std::string& pedido) const;
};

} // namespace zerezi
