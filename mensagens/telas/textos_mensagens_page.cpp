// Translations of the Messages page, its list, filters and new conversation
// dialog, and of its conversation view.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Abrir em nova janela", "Open in new window", "Abrir en una ventana nueva", "新しいウィンドウで開く"},
    {"Escolha uma conversa.", "Choose a conversation.", "Elige una conversación.", "会話を選んでください。"},
    {"Nota interna", "Internal note", "Nota interna", "社内メモ"},
    {"Não foi possível abrir as mensagens.", "Could not open the messages.", "No se pudieron abrir los mensajes.",
     "メッセージを開けませんでした。"},
    {"Buscar conversa ou mensagem", "Search conversation or message", "Buscar conversación o mensaje",
     "会話やメッセージを検索"},
    {"Canais: histórico neste aparelho e repasse cifrado por até 7 dias. Equipe: histórico compartilhado no servidor.",
     "Channels: history on this device and encrypted relay for up to 7 days. Team: history shared on the server.",
     "Canales: historial en este dispositivo y reenvío cifrado hasta 7 días. Equipo: historial compartido en el servidor.",
     "チャネル: 履歴はこのデバイスに保存され、暗号化された中継は最大7日間。チーム: 履歴はサーバーで共有されます。"},
    {"Chat compartilhado", "Shared chat", "Chat compartido", "共有チャット"},
    {"Conectado, mas a Meta ainda não está mandando as mensagens para o Zerezi. Desconecte e conecte de novo pelo "
     "WhatsApp Business do celular.",
     "Connected, but Meta is not sending the messages to Zerezi yet. Disconnect and connect again from WhatsApp "
     "Business on your phone.",
     "Conectado, pero Meta todavía no está enviando los mensajes a Zerezi. Desconecta y vuelve a conectar desde "
     "WhatsApp Business en el móvil.",
     "接続済みですが、Meta からまだ Zerezi にメッセージが届いていません。スマートフォンの WhatsApp Business "
     "から接続し直してください。"},
    {"Filtros", "Filters", "Filtros", "フィルター"},
    {"Importando o histórico do celular…", "Importing the phone's history…", "Importando el historial del móvil…",
     "スマートフォンの履歴を取り込み中…"},
    {"Mensagens novas chegam na hora. O que você responde pelo app do celular também aparece aqui. Este aparelho recebe "
     "a partir de agora; o histórico de outro aparelho não é copiado.",
     "New messages arrive right away. What you answer in the phone app shows here too. This device receives from now "
     "on; another device's history is not copied.",
     "Los mensajes nuevos llegan al instante. Lo que respondes desde la app del móvil también aparece aquí. Este "
     "dispositivo recibe a partir de ahora; el historial de otro dispositivo no se copia.",
     "新しいメッセージはすぐに届きます。スマートフォンのアプリで返信した内容もここに表示されます。このデバイスは"
     "今から受信します。他のデバイスの履歴はコピーされません。"},
    {"Nada encontrado.", "Nothing found.", "No se encontró nada.", "見つかりませんでした。"},
    {"No Messenger e no Instagram só dá para responder quem escreveu primeiro.",
     "On Messenger and Instagram you can only answer people who wrote first.",
     "En Messenger e Instagram solo puedes responder a quien escribió primero.",
     "Messenger と Instagram では、先にメッセージを送ってきた人にしか返信できません。"},
    {"Número com DDI e DDD", "Number with country and area code", "Número con código de país y de área",
     "国番号と市外局番付きの番号"},
    {"Origem", "Origin", "Origen", "送信元"},
    {"Origem indisponível", "Origin unavailable", "Origen no disponible", "送信元を利用できません"},
    {"Para falar primeiro com alguém, a Meta exige um modelo aprovado. Depois que a pessoa responder, a conversa fica "
     "livre por 24 horas.",
     "To write to someone first, Meta requires an approved template. Once the person answers, the conversation is open "
     "for 24 hours.",
     "Para escribir primero a alguien, Meta exige una plantilla aprobada. Cuando la persona responde, la conversación "
     "queda libre durante 24 horas.",
     "先にメッセージを送るには、Meta の承認済みテンプレートが必要です。相手が返信すると、24時間は自由に会話できます。"},
    {"Rascunho", "Draft", "Borrador", "下書き"},
    {"Sua equipe e seus clientes no mesmo lugar", "Your team and your customers in one place",
     "Tu equipo y tus clientes en un solo lugar", "チームとお客様をひとつの場所に"},
    {"Tipo de conversa", "Conversation type", "Tipo de conversación", "会話の種類"},
    {"Todas as contas", "All accounts", "Todas las cuentas", "すべてのアカウント"},
    {"Todas as origens", "All origins", "Todos los orígenes", "すべての送信元"},
    {"Você só pode ver estas caixas; ninguém liberou responder.",
     "You can only view these inboxes; nobody allowed you to answer.",
     "Solo puedes ver estas bandejas; nadie te permitió responder.",
     "これらの受信箱は閲覧のみです。返信は許可されていません。"},
    {"está respondendo…", "is answering…", "está respondiendo…", "が返信中…"},
    {"não lidas", "unread", "no leídas", "未読"},
    {"todos os domínios", "all domains", "todos los dominios", "すべてのドメイン"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
