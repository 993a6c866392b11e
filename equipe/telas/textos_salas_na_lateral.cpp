// Translations of the shared rooms' photos and sidebar rows.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_salas_na_lateral_detalhe {

constexpr Traducao kLinhas[] = {
    {"Pessoas nesta conversa", "People in this conversation", "Personas en esta conversación", "この会話のメンバー"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_salas_na_lateral_detalhe
} // namespace zerezi::textos
