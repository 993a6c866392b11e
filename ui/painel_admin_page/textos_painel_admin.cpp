// Translations of the operations panel's page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_painel_admin_detalhe {

constexpr Traducao kLinhas[] = {
    {"Itens recebidos:", "Items received:", "Elementos recibidos:", "受信した項目:"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_painel_admin_detalhe
} // namespace zerezi::textos
