#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_avisos_detalhe {
constexpr Traducao kLinhas[] = {
    {"Mensagem nova", "New message", "Mensaje nuevo", "新しいメッセージ"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_avisos_detalhe
} // namespace zerezi::textos
