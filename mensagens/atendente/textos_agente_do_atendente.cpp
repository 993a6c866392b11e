// Translations of the AI attendant agent's business and rule fields.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_agente_do_atendente_detalhe {

constexpr Traducao kLinhas[] = {
    {"O que vende", "What you sell", "Qué vende", "販売しているもの"},
    {"Produtos e serviços, com o que diferencia o seu negócio.",
     "Products and services, and what sets your business apart.",
     "Productos y servicios, y lo que distingue a su negocio.", "商品とサービス、そしてあなたのお店ならではの特徴。"},
    {"Preços", "Prices", "Precios", "価格"},
    {"Preços, taxas e formas de pagamento.", "Prices, fees and payment methods.", "Precios, tasas y formas de pago.",
     "価格、手数料、支払い方法。"},
    {"Horários", "Hours", "Horarios", "営業時間"},
    {"Dias e horários de atendimento.", "Service days and hours.", "Días y horarios de atención.",
     "対応する曜日と時間。"},
    {"Endereço, como chegar, entrega e retirada.", "Address, directions, delivery and pickup.",
     "Dirección, cómo llegar, entrega y retiro.", "住所、アクセス、配達と受け取り。"},
    {"Políticas", "Policies", "Políticas", "ポリシー"},
    {"Troca, devolução, garantia, prazos.", "Exchanges, returns, warranty, deadlines.",
     "Cambios, devoluciones, garantía, plazos.", "交換、返品、保証、期限。"},
    {"Outras informações", "Other information", "Otra información", "その他の情報"},
    {"Qualquer coisa que o cliente costuma perguntar.", "Anything customers often ask.",
     "Cualquier cosa que el cliente suele preguntar.", "お客さまがよく聞くこと。"},
    {"Pode", "May", "Puede", "してよいこと"},
    {"O que a IA pode fazer ou prometer.", "What the AI may do or promise.", "Lo que la IA puede hacer o prometer.",
     "AI がしてよいこと、約束してよいこと。"},
    {"Não pode", "May not", "No puede", "してはいけないこと"},
    {"O que a IA nunca deve prometer ou dizer.", "What the AI must never promise or say.",
     "Lo que la IA nunca debe prometer ni decir.", "AI が決して約束したり言ったりしてはいけないこと。"},
    {"Descontos", "Discounts", "Descuentos", "割引"},
    {"Quando e quanto de desconto pode oferecer (ou nunca).", "When and how much discount it may offer (or never).",
     "Cuándo y cuánto descuento puede ofrecer (o nunca).", "いつ、どれだけ割引してよいか(または一切しないか)。"},
    {"Limites", "Limits", "Límites", "上限"},
    {"Valores, prazos ou casos que precisam de uma pessoa.", "Amounts, deadlines or cases that need a person.",
     "Valores, plazos o casos que necesitan una persona.", "人の対応が必要な金額、期限、ケース。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_agente_do_atendente_detalhe
} // namespace zerezi::textos
