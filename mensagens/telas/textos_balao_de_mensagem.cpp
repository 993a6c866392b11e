// Translations of the message bubble's and its media's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_balao_de_mensagem_detalhe {

constexpr Traducao kLinhas[] = {
    {"Ver mensagem", "Show message", "Ver mensaje", "メッセージを表示"},
    {"Ocultar", "Hide", "Ocultar", "非表示にする"},
    {"pelo celular", "from the phone", "desde el celular", "スマートフォンから"},
    {"Mensagem citada", "Quoted message", "Mensaje citado", "引用されたメッセージ"},
    {"Mensagem que o Zerezi ainda não mostra", "A message Zerezi can't show yet",
     "Mensaje que Zerezi aún no muestra", "Zerezi ではまだ表示できないメッセージ"},
    {"Responder", "Reply", "Responder", "返信"},
    {"Resposta ao seu story", "Reply to your story", "Respuesta a tu historia", "あなたのストーリーへの返信"},
    {"Mencionou você no story", "Mentioned you in their story", "Te mencionó en su historia",
     "ストーリーであなたをメンションしました"},
    {"Compartilhou uma publicação", "Shared a post", "Compartió una publicación", "投稿をシェアしました"},
    {"Não foi possível mostrar esta imagem.", "This picture couldn't be shown.", "No se pudo mostrar esta imagen.",
     "この画像を表示できませんでした。"},
    {"Não consegui tocar este áudio.", "I couldn't play this audio.", "No pude reproducir este audio.",
     "この音声を再生できませんでした。"},
    {"Figurinha", "Sticker", "Sticker", "ステッカー"},
    {"Imagem", "Picture", "Imagen", "画像"},
    {"Vídeo", "Video", "Video", "動画"},
    {"Posição do áudio", "Audio position", "Posición del audio", "再生位置"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_balao_de_mensagem_detalhe
} // namespace zerezi::textos
