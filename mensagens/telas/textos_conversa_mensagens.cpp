// Translations of the conversation view: its frame, banners, live activity,
// labels dialog and the inbox notices' buttons.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_conversa_mensagens_detalhe {

constexpr Traducao kLinhas[] = {
    {"Mensagens anteriores", "Earlier messages", "Mensajes anteriores", "以前のメッセージ"},
    {"Nenhuma mensagem neste aparelho ainda.", "No messages on this device yet.",
     "Todavía no hay mensajes en este dispositivo.", "この端末にはまだメッセージがありません。"},
    {"IA pensando…", "AI thinking…", "IA pensando…", "AIが考えています…"},
    {"IA escrevendo…", "AI writing…", "IA escribiendo…", "AIが入力しています…"},
    {"Conferindo informações…", "Checking information…", "Verificando información…", "情報を確認しています…"},
    {"digitando…", "typing…", "escribiendo…", "入力中…"},
    {"gravando áudio…", "recording audio…", "grabando audio…", "音声を録音中…"},
    {"está respondendo esta conversa agora.", "is answering this conversation now.",
     "está respondiendo esta conversación ahora.", "がこの会話に対応しています。"},
    {"A IA não responde esta conversa até você devolver.", "The AI won't answer this conversation until you hand it back.",
     "La IA no responde esta conversación hasta que la devuelvas.", "あなたが戻すまで、AIはこの会話に返信しません。"},
    {"Quando o token de resposta não estiver disponível, o envio usa push e conta na cota mensal do seu plano LINE.",
     "When the reply token isn't available, the message goes as a push and counts toward your LINE plan's monthly quota.",
     "Cuando el token de respuesta no esté disponible, el envío usa push y cuenta en la cuota mensual de tu plan LINE.",
     "返信トークンが使えないときはプッシュで送信され、LINEプランの月間上限に数えられます。"},
    {"A janela de 24 horas fecha em", "The 24-hour window closes in", "La ventana de 24 horas se cierra en",
     "24時間の返信期間の残り"},
    {"Depois disso, só uma pessoa responde, como atendimento humano, por até 7 dias.",
     "After that, only a person can reply, as human agent support, for up to 7 days.",
     "Después de eso, solo una persona responde, como atención humana, por hasta 7 días.",
     "その後は、有人対応として人だけが最長7日間返信できます。"},
    {"Depois disso, só modelos aprovados.", "After that, only approved templates.",
     "Después de eso, solo plantillas aprobadas.", "その後は承認済みテンプレートのみ送信できます。"},
    {"Passaram 24 horas: a sua resposta vai como atendimento humano (a Meta permite até 7 dias). A IA não responde "
     "esta conversa agora.",
     "24 hours have passed: your reply goes as human agent support (Meta allows up to 7 days). The AI isn't answering "
     "this conversation now.",
     "Pasaron 24 horas: tu respuesta va como atención humana (Meta permite hasta 7 días). La IA no responde esta "
     "conversación ahora.",
     "24時間が過ぎました。返信は有人対応として送られます（Metaは最長7日まで許可）。今はAIはこの会話に返信しません。"},
    {"vip, orçamento, pós-venda", "vip, quote, after-sales", "vip, presupuesto, posventa", "vip, 見積もり, アフターサービス"},
    {"Separe por vírgula. As regras do Atendente IA podem usar etiquetas.",
     "Separate with commas. The AI Attendant's rules can use labels.",
     "Separa con comas. Las reglas del Asistente IA pueden usar etiquetas.",
     "カンマで区切ってください。AIアテンダントのルールでラベルを使えます。"},
    {"Assumir", "Take over", "Asumir", "対応する"},
    {"Devolver à IA", "Hand back to AI", "Devolver a la IA", "AIに戻す"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_conversa_mensagens_detalhe
} // namespace zerezi::textos
