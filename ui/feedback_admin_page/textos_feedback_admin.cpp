// Translations of the answer-ratings page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_feedback_admin_detalhe {

constexpr Traducao kLinhas[] = {
    {"Qualidade das respostas", "Answer quality", "Calidad de las respuestas", "回答の品質"},
    {"Feedback real, sem ler a conversa", "Real feedback, without reading the conversation",
     "Feedback real, sin leer la conversación", "会話を読まない本当のフィードバック"},
    {"O placar usa somente a avaliação, o motivo fechado e dados operacionais. Prompt, resposta, código, arquivos e "
     "identidade não entram aqui.",
     "The scoreboard uses only the rating, the chosen reason and operational data. Prompt, answer, code, files and "
     "identity are not included.",
     "El marcador usa solo la valoración, el motivo elegido y datos operativos. Prompt, respuesta, código, archivos e "
     "identidad no entran aquí.",
     "スコアは評価、選択された理由、運用データのみを使います。プロンプト、回答、コード、ファイル、本人情報は含まれません。"},
    {"Não consegui carregar o placar.", "Couldn't load the scoreboard.", "No pude cargar el marcador.",
     "スコアを読み込めませんでした。"},
    {"avaliações", "ratings", "valoraciones", "評価"},
    {"positivas", "positive", "positivas", "高評価"},
    {"negativas", "negative", "negativas", "低評価"},
    {"taxa positiva", "positive rate", "tasa positiva", "高評価率"},
    {"Plataformas", "Platforms", "Plataformas", "プラットフォーム"},
    {"Modos", "Modes", "Modos", "モード"},
    {"Motivos", "Reasons", "Motivos", "理由"},
    {"Sem motivo informado", "No reason given", "Sin motivo indicado", "理由なし"},
    {"Ainda não há avaliações neste período.", "No ratings in this period yet.",
     "Todavía no hay valoraciones en este período.", "この期間の評価はまだありません。"},
    {"Os polegares aparecem em respostas concluídas e funcionam também no histórico.",
     "The thumbs appear on finished answers and also work in the history.",
     "Los pulgares aparecen en respuestas terminadas y también funcionan en el historial.",
     "親指ボタンは完了した回答に表示され、履歴でも使えます。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_feedback_admin_detalhe
} // namespace zerezi::textos
