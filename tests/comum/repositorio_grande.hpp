#pragma once
// A git repository at a real project's size: 30,000 tracked files, about
// 200 MB, text in nested folders, some binary files, a symbolic link and a
// name with spaces and non-ASCII. Made once per test run (the suite names
// the folder in ZEREZI_REPOSITORIO_GRANDE; else a folder per user under the
// temporary directory, kept between runs) and shared by every process.
#include <cstddef>
#include <string>

namespace teste {

struct RepositorioGrande {
  std::string pasta;          // shared: never write into it
  std::size_t arquivos = 0;   // tracked files
  std::string texto;          // a tracked text file, relative to `pasta`
  std::string binario;        // a tracked binary file
  std::string ligacao;        // a tracked symbolic link
  std::string nomeEstranho;   // a tracked file with spaces and non-ASCII
};

const RepositorioGrande& repositorioGrande();

// A copy of the repository, its .git included, at `destino` (which must not
// exist yet), for a test that changes files.
void copiarRepositorioGrande(const std::string& destino);

} // namespace teste
