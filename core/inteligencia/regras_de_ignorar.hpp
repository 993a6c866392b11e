#pragma once
// What the project index leaves out: the repository's and tools' folders,
// secrets and binaries, then the project's own ".gitignore" and
// ".zereziignore" at its root.
#include <string>
#include <string_view>
#include <vector>

#include "base/regex.hpp"

namespace zerezi::indice {

class Ignorador {
public:
  struct Regra {
    bool negar = false;
    base::Regex regex;
  };

  // Reads the root's ignore files; an unreadable file or a pattern that does
  // not compile ends that file, keeping the rules already taken. Blocking.
  static Ignorador criar(const std::string& raiz);
  // The rules of one ignore file's text, read as criar reads a file.
  void acrescentarLinhas(std::string_view texto);

  // The last rule that matches decides; none matching keeps the file in.
  bool ignora(std::string_view caminho) const;

  std::vector<Regra> regras;
};

// A gitignore-like pattern as a regular expression over a relative path.
std::string _glob(std::string_view padrao);

// Folders whose whole content is left out, whatever the project's rules.
bool _pastaSempreIgnorada(std::string_view nome);

bool _deveIgnorar(std::string_view caminho, const Ignorador& ignorador);

} // namespace zerezi::indice
