// Translations of the local AI service's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Baixe um modelo do catálogo para ligar a IA local.", "Download a model from the catalogue to turn on local AI.",
     "Descarga un modelo del catálogo para encender la IA local.",
     "ローカル AI をオンにするには、カタログからモデルをダウンロードしてください。"},
    {"O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.",
     "The local AI engine stopped. Turn local AI back on or choose another model at the top of the conversation.",
     "El motor de la IA local se detuvo. Vuelve a encender la IA local o elige otro modelo en la parte superior de la "
     "conversación.",
     "ローカル AI のエンジンが停止しました。ローカル AI をもう一度オンにするか、会話の上部で別のモデルを選んでください。"},
    {"O motor da IA local parou — continuando no Zerezi enquanto ele não volta.",
     "The local AI engine stopped — continuing on Zerezi until it is back.",
     "El motor de la IA local se detuvo — continuando en Zerezi hasta que vuelva.",
     "ローカル AI のエンジンが停止しました — 復帰するまで Zerezi で続けます。"},
    {"A configuração mudou. A sugestão não foi aplicada.", "The settings changed. The suggestion was not applied.",
     "La configuración cambió. La sugerencia no se aplicó.", "設定が変わりました。提案は適用されませんでした。"},
    {"Sugestão aplicada.", "Suggestion applied.", "Sugerencia aplicada.", "提案を適用しました。"},
    {"O hardware mudou. Confira a sugestão atualizada.", "The hardware changed. Check the updated suggestion.",
     "El hardware cambió. Revisa la sugerencia actualizada.", "ハードウェアが変わりました。更新された提案を確認してください。"},
    {"Não foi possível aplicar a sugestão.", "Could not apply the suggestion.", "No se pudo aplicar la sugerencia.",
     "提案を適用できませんでした。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
