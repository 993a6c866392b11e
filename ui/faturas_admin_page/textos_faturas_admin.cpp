// Translations of the staff charges page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_faturas_admin_detalhe {

constexpr Traducao kLinhas[] = {
    {"Cobranças recebidas:", "Charges received:", "Cobros recibidos:", "受信した請求:"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_faturas_admin_detalhe
} // namespace zerezi::textos
