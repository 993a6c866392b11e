// Translations of the test models page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_modelos_teste_detalhe {

constexpr Traducao kLinhas[] = {
    {"Modelos de teste recebidos:", "Test models received:", "Modelos de prueba recibidos:", "受信したテストモデル:"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_modelos_teste_detalhe
} // namespace zerezi::textos
