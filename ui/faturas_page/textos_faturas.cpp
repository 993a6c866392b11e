#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Entre na sua conta para ver as faturas.", "Sign in to your account to see your invoices.",
     "Inicia sesión en tu cuenta para ver tus facturas.", "請求書を見るにはアカウントにログインしてください。"},
    {"HISTÓRICO", "HISTORY", "HISTORIAL", "履歴"},
    {"Nenhuma cobrança ainda. Quando você assinar, tudo aparece aqui.",
     "No charges yet. Once you subscribe, everything shows up here.",
     "Todavía no hay cobros. Cuando te suscribas, todo aparecerá aquí.",
     "まだ請求はありません。購読するとここにすべて表示されます。"},
    {"Nenhuma cobrança nesta situação.", "No charges in this state.", "No hay cobros en esta situación.",
     "この状態の請求はありません。"},
    {"Pagas", "Paid", "Pagadas", "支払い済み"},
    {"Vencidas", "Expired", "Vencidas", "期限切れ"},
    {"pago", "paid", "pagado", "支払い済み"},
    {"aguardando", "waiting", "pendiente", "支払い待ち"},
    {"vencida", "expired", "vencida", "期限切れ"},
    {"SITUAÇÃO", "STATUS", "ESTADO", "状態"},
    {"DATA", "DATE", "FECHA", "日付"},
    {"VALOR", "AMOUNT", "IMPORTE", "金額"},
    {"cobranças", "charges", "cobros", "件の請求"},
    {"Cartão", "Card", "Tarjeta", "カード"},
    {"Ver comprovante", "View receipt", "Ver comprobante", "領収書を見る"},
    {"Comprovante indisponível.", "Receipt unavailable.", "Comprobante no disponible.", "領収書を表示できません。"},
    {"Comprovante de pagamento", "Payment receipt", "Comprobante de pago", "支払い領収書"},
    {"Nº", "No.", "N.º", "番号"},
    {"Produto", "Product", "Producto", "商品"},
    {"Valor", "Amount", "Importe", "金額"},
    {"Forma de pagamento", "Payment method", "Forma de pago", "支払い方法"},
    {"Pago em", "Paid on", "Pagado el", "支払日"},
    {"Comprovante", "Receipt", "Comprobante", "領収書"},
    {"Comprovante copiado", "Receipt copied", "Comprobante copiado", "領収書をコピーしました"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
