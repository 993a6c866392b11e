// Translations of the staff charges page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_faturas_admin_detalhe {

constexpr Traducao kLinhas[] = {
    {"pendente", "pending", "pendiente", "保留中"},
    {"Recebido nesta lista", "Received in this list", "Recibido en esta lista", "この一覧の入金"},
    {"Pendente nesta lista", "Pending in this list", "Pendiente en esta lista", "この一覧の未入金"},
    {"Registros exibidos", "Records shown", "Registros mostrados", "表示中の記録"},
    {"Buscar por pessoa, e-mail, plano ou cobrança", "Search by person, e-mail, plan or charge",
     "Buscar por persona, correo, plan o cobro", "人、メール、プラン、請求で検索"},
    {"Mais novas primeiro", "Newest first", "Más recientes primero", "新しい順"},
    {"Mais antigas primeiro", "Oldest first", "Más antiguas primero", "古い順"},
    {"Nenhuma cobrança encontrada.", "No charges found.", "No se encontraron cobros.", "請求が見つかりません。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_faturas_admin_detalhe
} // namespace zerezi::textos
