// Translations of the analytics page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_analytics_detalhe {

constexpr Traducao kLinhas[] = {
    {"Campos recebidos:", "Fields received:", "Campos recibidos:", "受信した項目数:"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_analytics_detalhe
} // namespace zerezi::textos
