#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDasAbasDeConteudo[] = {
    // Tasks
    {"Nova tarefa", "New task", "Nueva tarea", "新しいタスク"},
    {"O que precisa ser feito", "What needs to be done", "Qué hay que hacer", "やるべきこと"},
    {"Responsável", "Responsible", "Responsable", "担当者"},
    {"Ninguém ainda", "Nobody yet", "Nadie todavía", "まだいません"},
    {"sem responsável", "nobody responsible", "sin responsable", "担当者なし"},
    {"Mudar o estado", "Change the state", "Cambiar el estado", "状態を変更"},
    {"Fazendo", "Doing", "En curso", "進行中"},
    {"Feita", "Done", "Hecha", "完了"},
    {"Nenhuma tarefa. Num canal, escreva ", "No tasks. In a channel, write ", "Ninguna tarea. En un canal, escribe ",
     "タスクはありません。チャンネルでメッセージに返信して "},
    {"@nome cuida disso", "@name takes care of it", "@nombre se encarga", "@名前 が担当"},
    {" respondendo a uma mensagem e ela vira tarefa com responsável.",
     " in reply to a message and it becomes a task with someone responsible.",
     " respondiendo a un mensaje y se vuelve una tarea con responsable.", " と書くと、担当者付きのタスクになります。"},
    // Memory
    {"O que a IA da equipe já aprendeu. Quando alguém pergunta algo que ela não sabe, ela pergunta a quem decide, "
     "devolve a resposta e guarda aqui para responder sozinha da próxima vez.",
     "What the team's AI has learned. When someone asks something it doesn't know, it asks whoever decides, passes "
     "the answer on and keeps it here to answer by itself next time.",
     "Lo que la IA del equipo ya aprendió. Cuando alguien pregunta algo que no sabe, pregunta a quien decide, devuelve "
     "la respuesta y la guarda aquí para responder sola la próxima vez.",
     "チームの AI "
     "がこれまでに学んだことです。知らないことを聞かれると、決める人に尋ねて答えを返し、次からは自分で答えられるようこ"
     "こに保存します。"},
    {"Ensinar", "Teach", "Enseñar", "教える"},
    {"Ensinar a IA", "Teach the AI", "Enseñar a la IA", "AI に教える"},
    {"Editar memória", "Edit memory", "Editar memoria", "メモリーを編集"},
    {"Pergunta", "Question", "Pregunta", "質問"},
    {"Resposta", "Answer", "Respuesta", "回答"},
    {"Por", "By", "Por", "作成者"},
    // Activity log
    {"Tudo", "All", "Todo", "すべて"},
    {"Pessoas", "People", "Personas", "メンバー"},
    {"Moderação", "Moderation", "Moderación", "モデレーション"},
    {"Nada registrado aqui ainda.", "Nothing recorded here yet.", "Nada registrado aquí todavía.",
     "まだ記録はありません。"},
    {"ligada", "on", "activada", "オン"},
    {"pelo link", "through the link", "por el enlace", "リンクから"},
    {"pelo convite por e-mail", "through the e-mail invitation", "por la invitación por correo", "メールの招待から"},
    {"criou a equipe", "created the team", "creó el equipo", "がチームを作成しました"},
    {"entrou", "joined", "entró", "が参加しました"},
    {"saiu", "left", "salió", "が退出しました"},
    {"removeu", "removed", "eliminó a", "が削除しました："},
    {"convidou", "invited", "invitó a", "が招待しました："},
    {"recusou o convite", "declined the invitation", "rechazó la invitación", "が招待を辞退しました"},
    {"promoveu a admin", "made admin", "hizo admin a", "が管理者にしました："},
    {"tirou o admin de", "removed admin from", "quitó el admin a", "が管理者を外しました："},
    {"passou a posse para", "handed ownership to", "pasó la propiedad a", "が所有権を譲りました："},
    {"criou um link de convite", "created an invitation link", "creó un enlace de invitación",
     "が招待リンクを作成しました"},
    {"cancelou um convite", "cancelled an invitation", "canceló una invitación", "が招待を取り消しました"},
    {"criou o canal", "created the channel", "creó el canal", "がチャンネルを作成しました："},
    {"criou o grupo", "created the group", "creó el grupo", "がグループを作成しました："},
    {"compartilhou a conversa", "shared the conversation", "compartió la conversación", "が会話を共有しました："},
    {"apagou a conversa", "deleted the conversation", "borró la conversación", "が会話を削除しました："},
    {"tirou da equipe a conversa de", "took out of the team the conversation of", "sacó del equipo la conversación de",
     "がチームから会話を外しました："},
    {"trouxe para a equipe a conversa", "brought into the team the conversation", "trajo al equipo la conversación",
     "がチームに会話を移しました："},
    {"mudou quem está numa conversa:", "changed who is in a conversation:", "cambió quién está en una conversación:",
     "が会話のメンバーを変更しました："},
    {"arquivou o canal", "archived the channel", "archivó el canal", "がチャンネルをアーカイブしました："},
    {"desarquivou o canal", "unarchived the channel", "desarchivó el canal",
     "がチャンネルのアーカイブを解除しました："},
    {"apagou uma mensagem de", "deleted a message from", "borró un mensaje de", "がメッセージを削除しました："},
    {"denunciou uma mensagem de", "reported a message from", "denunció un mensaje de", "がメッセージを報告しました："},
    {"renomeou a equipe para", "renamed the team to", "renombró el equipo a", "がチーム名を変更しました："},
    {"mudou \"a equipe paga\":", "changed \"the team pays\":", "cambió \"el equipo paga\":",
     "が「チームが支払う」を変更しました："},
    {"trocou a logo da equipe", "changed the team's logo", "cambió el logo del equipo", "がチームのロゴを変更しました"},
    {"tirou a logo da equipe", "removed the team's logo", "quitó el logo del equipo", "がチームのロゴを削除しました"},
    {"mudou a descrição da equipe", "changed the team's description", "cambió la descripción del equipo",
     "がチームの説明を変更しました"},
    {"mudou as permissões da equipe", "changed the team's permissions", "cambió los permisos del equipo",
     "がチームの権限を変更しました"},
    {"mudou quem a IA consulta para", "changed whom the AI consults to", "cambió a quién consulta la IA a",
     "が AI の相談相手を変更しました："},
};
RegistroDeTabela registroDasAbasDeConteudo(kLinhasDasAbasDeConteudo);
} // namespace
} // namespace zerezi::textos
