#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Avaliação salva. Obrigado por ajudar a melhorar.", "Rating saved. Thanks for helping us improve.",
     "Valoración guardada. Gracias por ayudar a mejorar.", "評価を保存しました。改善へのご協力ありがとうございます。"},
    {"Confusa ou incompleta", "Confusing or incomplete", "Confusa o incompleta", "わかりにくい・不完全"},
    {"Enviar sem motivo", "Send without a reason", "Enviar sin motivo", "理由なしで送信"},
    {"Espere a resposta terminar para apagar esta mensagem.", "Wait for the answer to finish to delete this message.",
     "Espera a que termine la respuesta para borrar este mensaje.",
     "このメッセージを削除するには、応答が終わるまでお待ちください。"},
    {"Ferramentas falharam", "Tools failed", "Las herramientas fallaron", "ツールが失敗した"},
    {"Incorreta", "Incorrect", "Incorrecta", "間違っている"},
    {"Nenhum texto da conversa, código, arquivo ou caminho será enviado.",
     "No conversation text, code, file or path will be sent.",
     "No se enviará ningún texto de la conversación, código, archivo ni ruta.",
     "会話のテキスト、コード、ファイル、パスは送信されません。"},
    {"Não seguiu o pedido", "Didn't follow the request", "No siguió la petición", "依頼に従わなかった"},
    {"Ofensiva ou inadequada", "Offensive or inappropriate", "Ofensiva o inapropiada", "不快・不適切"},
    {"Por que esta resposta não ajudou?", "Why wasn't this answer helpful?", "¿Por qué esta respuesta no ayudó?",
     "この回答が役に立たなかった理由は？"},
    {"Reenviar", "Resend", "Reenviar", "再送信"},
    {"Fixar mensagem", "Pin message", "Fijar mensaje", "メッセージを固定"},
    {"Desafixar mensagem", "Unpin message", "Desfijar mensaje", "メッセージの固定を解除"},
    {"Apagar mensagem?", "Delete message?", "¿Borrar mensaje?", "メッセージを削除しますか？"},
    {"Esta mensagem sai da conversa e não volta.", "This message leaves the conversation for good.",
     "Este mensaje sale de la conversación y no vuelve.", "このメッセージは会話から削除され、元に戻せません。"},
    {"quase lá", "almost there", "casi listo", "もう少し"},
    {"Gerando a imagem", "Generating the image", "Generando la imagen", "画像を生成中"},
    {"Editando a imagem", "Editing the image", "Editando la imagen", "画像を編集中"},
    {"Preparando o vídeo", "Preparing the video", "Preparando el video", "動画を準備中"},
    {"Gerando o modelo 3D", "Generating the 3D model", "Generando el modelo 3D", "3D モデルを生成中"},
    {"Gerando o PDF", "Generating the PDF", "Generando el PDF", "PDF を生成中"},
    {"raciocínio", "reasoning", "razonamiento", "推論"},
    {"Travou ou repetiu", "Got stuck or repeated itself", "Se trabó o se repitió", "止まった・繰り返した"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
