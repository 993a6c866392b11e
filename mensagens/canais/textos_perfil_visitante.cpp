#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_perfil_visitante_detalhe {
constexpr Traducao kLinhas[] = {
    {"Este endereço não pode ser aberto.", "This address cannot be opened.", "Esta dirección no se puede abrir.",
     "このアドレスは開けません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_perfil_visitante_detalhe
} // namespace zerezi::textos
