// The translation lookup for the fuzz targets: every text as written, in the
// language it is written in. The real tables need a compiler newer than the
// one these targets are built with.
#include "textos/idioma.hpp"

namespace zerezi {

const char* t(const char* fonte) { return fonte; }
std::string t(const std::string& fonte) { return fonte; }
std::string t(std::string_view fonte) { return std::string(fonte); }

const std::string& Idioma::atual() {
  static const std::string codigo = "pt-BR";
  return codigo;
}

} // namespace zerezi
