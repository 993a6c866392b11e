// Translations of the team tabs' shared pieces, the members tab and the
// invitations.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_pecas_da_equipe_detalhe {

constexpr Traducao kLinhas[] = {
    {"Dono", "Owner", "Propietario", "オーナー"},
    {"Admin", "Admin", "Admin", "管理者"},
    {"Membro", "Member", "Miembro", "メンバー"},
    {"Atualizando", "Refreshing", "Actualizando", "更新中"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_pecas_da_equipe_detalhe
} // namespace zerezi::textos
