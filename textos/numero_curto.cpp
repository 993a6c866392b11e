#include "textos/numero_curto.hpp"

#include <algorithm>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::formatos {

char separadorDecimal(std::string_view codigoIdioma) {
  if (codigoIdioma.empty()) codigoIdioma = Idioma::atual();
  return codigoIdioma == "en" || codigoIdioma == "ja" ? '.' : ',';
}

std::string numeroCurto(double valor, int casas, std::string_view codigoIdioma) {
  std::string texto = formatarNumero(valor, OpcoesDeNumero{.casas = casas, .codigoIdioma = codigoIdioma});
  const char agrupamento = separadorDecimal(codigoIdioma) == ',' ? '.' : ',';
  std::erase(texto, agrupamento);
  return texto;
}

} // namespace zerezi::formatos
