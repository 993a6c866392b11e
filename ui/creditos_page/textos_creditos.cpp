#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Entre na sua conta Zerezi para ver seus créditos.", "Sign in to your Zerezi account to see your credits.",
     "Inicia sesión en tu cuenta Zerezi para ver tus créditos.", "クレジットを見るには Zerezi アカウントにログインしてください。"},
    {"Saldo", "Balance", "Saldo", "残高"},
    {"Como o crédito é usado", "How credit is used", "Cómo se usa el crédito", "クレジットの使われ方"},
    {"Enquanto a cota do seu plano dura, ela é usada primeiro e o crédito nem é tocado. Quando ela acaba, a conversa "
     "continua e o consumo passa a sair daqui. Pela chave de API, fora do aplicativo, o gasto sai sempre do crédito — "
     "nunca do plano.",
     "While your plan's quota lasts, it is used first and your credit is not touched. When it runs out, the "
     "conversation goes on and usage is taken from here. Through the API key, outside the app, spending always comes "
     "from credit — never from the plan.",
     "Mientras dura la cuota de tu plan, se usa primero y el crédito ni se toca. Cuando se acaba, la conversación "
     "continúa y el consumo pasa a salir de aquí. Con la clave de API, fuera de la aplicación, el gasto siempre sale "
     "del crédito, nunca del plan.",
     "プランの枠が残っている間はそれが先に使われ、クレジットには手を付けません。枠がなくなっても会話は続き、消費はここから差し引かれます。アプリ外で API キーを使った場合は、常にプランではなくクレジットから差し引かれます。"},
    {"Extrato", "Statement", "Extracto", "明細"},
    {"Nada gasto ainda.", "Nothing spent yet.", "Todavía no se gastó nada.", "まだ何も使っていません。"},
    {"Recarga", "Top-up", "Recarga", "チャージ"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
