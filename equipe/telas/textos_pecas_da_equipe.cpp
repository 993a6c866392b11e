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
    {"visto por último hoje às", "last seen today at", "visto por última vez hoy a las", "最終ログイン 今日"},
    {"visto por último ontem às", "last seen yesterday at", "visto por última vez ayer a las", "最終ログイン 昨日"},
    {"visto por último em", "last seen on", "visto por última vez el", "最終ログイン"},
    {"às", "at", "a las", "、"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_pecas_da_equipe_detalhe
} // namespace zerezi::textos
