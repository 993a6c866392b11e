// Translations of the analytics units and labels.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_analytics_formatos_detalhe {

constexpr Traducao kLinhas[] = {
    {"bi", "B", "mil M", "十億"},
    {"Real", "Real", "Real", "実ユーザー"},
    {"Teste da loja", "Store test", "Prueba de la tienda", "ストアテスト"},
    {"Cortesia", "Complimentary", "Cortesía", "無償"},
    {"Apple", "Apple", "Apple", "Apple"},
    {"Google Play", "Google Play", "Google Play", "Google Play"},
    {"Pix", "Pix", "Pix", "Pix"},
    {"ativa", "active", "activa", "有効"},
    {"expirada", "expired", "vencida", "期限切れ"},
    {"reembolsada", "refunded", "reembolsada", "返金済み"},
    {"paga", "paid", "pagada", "支払い済み"},
    {"concedida", "granted", "concedida", "付与済み"},
    {"API paga", "Paid API", "API de pago", "有料API"},
    {"Assinatura (equivalente)", "Subscription (equivalent)", "Suscripción (equivalente)", "サブスクリプション（相当額）"},
    {"Grátis", "Free", "Gratis", "無料"},
    {"GPU da casa", "In-house GPU", "GPU propia", "自社GPU"},
    {"Code", "Code", "Code", "Code"},
    {"Zerezi (agente)", "Zerezi (agent)", "Zerezi (agente)", "Zerezi（エージェント）"},
    {"API", "API", "API", "API"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_analytics_formatos_detalhe
} // namespace zerezi::textos
