// Translations of the usage report page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_relatorio_uso_detalhe {

constexpr Traducao kLinhas[] = {
    {"Países", "Countries", "Países", "国"},
    {"Cidades", "Cities", "Ciudades", "都市"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_relatorio_uso_detalhe
} // namespace zerezi::textos
