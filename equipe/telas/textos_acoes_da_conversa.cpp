// Translations of a team room's menu, actions and their small dialogs.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_acoes_da_conversa_detalhe {

constexpr Traducao kLinhas[] = {
    {"Dados do contato", "Contact details", "Datos del contacto", "連絡先の詳細"},
    {"Dados da conversa", "Conversation details", "Datos de la conversación", "会話の詳細"},
    {"Silenciar notificações", "Mute notifications", "Silenciar notificaciones", "通知をミュート"},
    {"Reativar notificações", "Unmute notifications", "Reactivar notificaciones", "通知を再開"},
    {"Arquivar o canal para a equipe", "Archive the channel for the team", "Archivar el canal para el equipo",
     "チームのチャンネルをアーカイブ"},
    {"Desarquivar o canal para a equipe", "Unarchive the channel for the team", "Desarchivar el canal para el equipo",
     "チームのチャンネルのアーカイブを解除"},
    {"Levar para a equipe", "Move to the team", "Llevar al equipo", "チームに移す"},
    {"Excluir para mim", "Delete for me", "Eliminar para mí", "自分だけ削除"},
    {"Excluir canal", "Delete channel", "Eliminar canal", "チャンネルを削除"},
    {"Excluir conversa", "Delete conversation", "Eliminar conversación", "会話を削除"},
    {"Conversa desarquivada.", "Conversation unarchived.", "Conversación desarchivada.", "会話のアーカイブを解除しました。"},
    {"Conversa arquivada. Ela fica em Arquivadas.", "Conversation archived. It stays in Archived.",
     "Conversación archivada. Queda en Archivadas.", "会話をアーカイブしました。「アーカイブ」にあります。"},
    {"Arquivar o canal?", "Archive the channel?", "¿Archivar el canal?", "チャンネルをアーカイブしますか？"},
    {"O canal sai da lista de todos e fica em Arquivadas. Ninguém manda mensagem nele até um admin desarquivar. "
     "Nada é apagado.",
     "The channel leaves everyone's list and stays in Archived. Nobody can post in it until an admin unarchives it. "
     "Nothing is deleted.",
     "El canal sale de la lista de todos y queda en Archivadas. Nadie escribe en él hasta que un admin lo desarchive. "
     "No se borra nada.",
     "チャンネルは全員のリストから消え、「アーカイブ」に移ります。管理者が解除するまで誰も投稿できません。何も削除されません。"},
    {"Conversa levada para", "Conversation moved to", "Conversación llevada a", "会話の移動先："},
    {"Sair da conversa?", "Leave the conversation?", "¿Salir de la conversación?", "会話から退出しますか？"},
    {"Você deixa de ver esta conversa. O que já foi escrito continua para quem ficou.",
     "You will no longer see this conversation. What was written stays for those who remain.",
     "Dejarás de ver esta conversación. Lo que ya se escribió sigue para quienes se quedan.",
     "この会話は表示されなくなります。書かれた内容は残ったメンバーに残ります。"},
    {"Excluir para mim?", "Delete for me?", "¿Eliminar para mí?", "自分だけ削除しますか？"},
    {"A conversa e as mensagens somem só para você. Para os outros nada muda. Se chegar mensagem nova, ela volta "
     "para a sua lista.",
     "The conversation and its messages disappear for you only. Nothing changes for the others. If a new message "
     "arrives, it comes back to your list.",
     "La conversación y los mensajes desaparecen solo para ti. Para los demás nada cambia. Si llega un mensaje "
     "nuevo, vuelve a tu lista.",
     "会話とメッセージはあなたにだけ表示されなくなります。他の人には変化はありません。新しいメッセージが届くとリストに戻ります。"},
    {"Excluir o canal para todos?", "Delete the channel for everyone?", "¿Eliminar el canal para todos?",
     "全員のチャンネルを削除しますか？"},
    {"Excluir a conversa para todos?", "Delete the conversation for everyone?",
     "¿Eliminar la conversación para todos?", "全員の会話を削除しますか？"},
    {"Mensagens, anexos e a fila desta conversa são apagados de vez, para todas as pessoas. Não dá para desfazer.",
     "Messages, attachments and the queue of this conversation are deleted for good, for everyone. This cannot be "
     "undone.",
     "Los mensajes, adjuntos y la cola de esta conversación se borran para siempre, para todas las personas. No se "
     "puede deshacer.",
     "この会話のメッセージ、添付ファイル、キューは全員分が完全に削除されます。元に戻せません。"},
    {"Conversa excluída.", "Conversation deleted.", "Conversación eliminada.", "会話を削除しました。"},
    {"Tirar da equipe?", "Take out of the team?", "¿Sacar del equipo?", "チームから外しますか？"},
    {"Tirar da equipe", "Take out of the team", "Sacar del equipo", "チームから外す"},
    {"A conversa volta a ser só de", "The conversation goes back to being only", "La conversación vuelve a ser solo de",
     "会話は次の人だけのものに戻ります："},
    {"quem a criou", "whoever created it", "quien la creó", "作成者"},
    {"com o histórico inteiro. Ela some da equipe para os outros na hora.",
     "with its whole history. It disappears from the team for the others at once.",
     "con todo el historial. Desaparece del equipo para los demás al instante.",
     "履歴もすべて含みます。チームの他のメンバーからはすぐに見えなくなります。"},
    {"A conversa saiu da equipe.", "The conversation left the team.", "La conversación salió del equipo.",
     "会話はチームから外れました。"},
    {"O acesso foi encerrado. O histórico está sendo atualizado; tentaremos novamente.",
     "Access was ended. The history is being updated; we will try again.",
     "El acceso se cerró. El historial se está actualizando; lo intentaremos de nuevo.",
     "アクセスは終了しました。履歴を更新中です。もう一度試します。"},
    {"Parar de compartilhar?", "Stop sharing?", "¿Dejar de compartir?", "共有を停止しますか？"},
    {"O histórico continua com o dono. As outras pessoas e os convites antigos perdem o acesso.",
     "The history stays with the owner. The other people and old invitations lose access.",
     "El historial sigue con el propietario. Las demás personas y las invitaciones antiguas pierden el acceso.",
     "履歴はオーナーに残ります。他のメンバーと以前の招待はアクセスできなくなります。"},
    {"Compartilhamento encerrado.", "Sharing ended.", "Se dejó de compartir.", "共有を終了しました。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_acoes_da_conversa_detalhe
} // namespace zerezi::textos
