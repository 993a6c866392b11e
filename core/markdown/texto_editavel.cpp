#include "core/markdown/texto_editavel.hpp"

#include <string>

#include "base/texto.hpp"

namespace zerezi {

bool linguagemDeTextoEditavel(std::string_view infoString) {
  const std::string t = base::minusculas(base::aparar(infoString));
  const std::string palavra = t.substr(0, t.find_first_of(" \t"));
  for (const char* l : {"text", "txt", "plaintext", "prose", "mensagem", "email"})
    if (palavra == l) return true;
  return false;
}

} // namespace zerezi
