// Translations of the customer conversation menu, the inbox's team screens
// and the messages report.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_menu_conversa_cliente_detalhe {

constexpr Traducao kLinhas[] = {
    // The customer conversation menu.
    {"Marcar como não lida", "Mark as unread", "Marcar como no leída", "未読にする"},
    {"Marcar como lida", "Mark as read", "Marcar como leída", "既読にする"},
    {"Atribuir a alguém", "Assign to someone", "Asignar a alguien", "担当者を割り当てる"},
    {"Transferir", "Transfer", "Transferir", "転送"},
    {"Etiquetas", "Labels", "Etiquetas", "ラベル"},
    {"Reabrir", "Reopen", "Reabrir", "再開"},
    {"Concluir", "Conclude", "Concluir", "完了"},
    {"Spam / Bloquear", "Spam / Block", "Spam / Bloquear", "スパム / ブロック"},
    {"Copiar e-mail", "Copy e-mail", "Copiar correo", "メールをコピー"},
    {"Copiar telefone", "Copy phone", "Copiar teléfono", "電話番号をコピー"},
    {"Nenhum destino disponível.", "No destination available.", "Ningún destino disponible.",
     "利用できる宛先がありません。"},
    {"Ninguém (tirar atribuição)", "Nobody (remove assignment)", "Nadie (quitar asignación)", "なし（割り当てを外す）"},
    {"Resolvida", "Resolved", "Resuelta", "解決済み"},
    {"Sem resposta", "No answer", "Sin respuesta", "応答なし"},
    {"Outro motivo", "Other reason", "Otro motivo", "その他の理由"},
    {"Separe por vírgula.", "Separate with commas.", "Separa con comas.", "カンマで区切ってください。"},
    {"Bloquear visitante", "Block visitor", "Bloquear visitante", "訪問者をブロック"},
    {"Marcar como spam e silenciar esta sessão por 24 horas?", "Mark as spam and mute this session for 24 hours?",
     "¿Marcar como spam y silenciar esta sesión durante 24 horas?", "スパムとしてマークし、このセッションを24時間ミュートしますか？"},
    {"Bloquear", "Block", "Bloquear", "ブロック"},
    // The accounts-and-team sheet and the people of an inbox.
    {"Dona da caixa", "Inbox owner", "Dueña de la bandeja", "受信箱のオーナー"},
    {"Administra", "Manages", "Administra", "管理者"},
    {"Vê e responde", "Sees and replies", "Ve y responde", "閲覧と返信"},
    {"Só vê", "View only", "Solo ve", "閲覧のみ"},
    {"Tirar da caixa", "Remove from inbox", "Quitar de la bandeja", "受信箱から外す"},
    {"Adicionar da equipe", "Add from team", "Añadir del equipo", "チームから追加"},
    {"Ninguém da sua equipe do Zerezi está fora desta caixa.", "Everyone on your Zerezi team is already in this inbox.",
     "Todo tu equipo de Zerezi ya está en esta bandeja.", "Zerezi チームの全員がすでにこの受信箱にいます。"},
    {"Equipe da caixa", "Inbox team", "Equipo de la bandeja", "受信箱のチーム"},
    {"Quem só vê lê as conversas. Quem responde também envia e recebe atribuições. Quem administra chama e tira "
     "pessoas.",
     "Viewers read the conversations. Repliers also send and get assignments. Managers add and remove people.",
     "Quien solo ve lee las conversaciones. Quien responde también envía y recibe asignaciones. Quien administra "
     "invita y quita personas.",
     "閲覧のみの人は会話を読めます。返信できる人は送信や割り当ての受け取りもできます。管理者は人を追加・削除できます。"},
    {"Nome desta caixa", "Name of this inbox", "Nombre de esta bandeja", "この受信箱の名前"},
    {"Sair desta caixa?", "Leave this inbox?", "¿Salir de esta bandeja?", "この受信箱から退出しますか？"},
    {"As conversas desta caixa saem deste aparelho e você para de receber as mensagens novas.",
     "This inbox's conversations leave this device and you stop receiving new messages.",
     "Las conversaciones de esta bandeja salen de este dispositivo y dejas de recibir los mensajes nuevos.",
     "この受信箱の会話はこのデバイスから削除され、新しいメッセージは届かなくなります。"},
    {"Sair desta caixa", "Leave this inbox", "Salir de esta bandeja", "この受信箱から退出"},
    {"{n} pessoas", "{n} people", "{n} personas", "{n} 人"},
    {"Contas e equipe", "Accounts and team", "Cuentas y equipo", "アカウントとチーム"},
    {"As conversas ficam no seu aparelho e nos aparelhos de quem você autorizou. O Zerezi só repassa, cifrado, e "
     "apaga assim que cada aparelho recebe (no máximo em 7 dias).",
     "Conversations stay on your device and on the devices of the people you authorised. Zerezi only relays them, "
     "encrypted, and deletes them as soon as each device receives them (within 7 days at most).",
     "Las conversaciones quedan en tu dispositivo y en los de las personas que autorizaste. Zerezi solo las reenvía, "
     "cifradas, y las borra en cuanto cada dispositivo las recibe (como máximo en 7 días).",
     "会話はあなたのデバイスと、あなたが許可した人のデバイスにだけ保存されます。Zerezi は暗号化したまま中継し、"
     "各デバイスが受け取るとすぐに削除します（最長7日）。"},
    // The messages report.
    {"recebidas", "received", "recibidos", "受信"},
    {"enviadas", "sent", "enviados", "送信"},
    {"com a IA", "with AI", "con la IA", "AIによる"},
    {"pela equipe", "by the team", "por el equipo", "チームによる"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_menu_conversa_cliente_detalhe
} // namespace zerezi::textos
