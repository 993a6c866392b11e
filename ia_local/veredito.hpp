#pragma once
// Whether a local model fits this computer, as the catalogue tells it.
#include <string>

namespace zerezi {

struct Veredito {
  enum class Selo { liso, lento, naoCabe };
  Selo selo = Selo::liso;
  std::string explicacao;
  std::string sugestao; // may be empty

  // "Roda liso", "Roda lento" or "Não cabe", translated.
  std::string rotulo() const;
};

} // namespace zerezi
