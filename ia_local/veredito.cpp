#include "ia_local/veredito.hpp"

#include "textos/idioma.hpp"

namespace zerezi {

std::string Veredito::rotulo() const {
  switch (selo) {
  case Selo::liso: return t("Roda liso");
  case Selo::lento: return t("Roda lento");
  case Selo::naoCabe: return t("Não cabe");
  }
  return {};
}

} // namespace zerezi
