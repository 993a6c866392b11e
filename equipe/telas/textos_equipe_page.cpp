// Translations of the team page, its header and selector, the invitations,
// and the team conversations' dialogs and pickers.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Aceitar", "Accept", "Aceptar", "承諾"},
    {"Agora não", "Not now", "Ahora no", "今はしない"},
    {"Assunto da conversa", "Conversation subject", "Asunto de la conversación", "会話の件名"},
    {"Cole o link do convite", "Paste the invitation link", "Pega el enlace de la invitación", "招待リンクを貼り付け"},
    {"Compartilhe uma conversa de IA e todos acompanham ao vivo, mandam pedidos numa fila e a IA responde um de cada "
     "vez. Também tem canais, conversas diretas, tarefas e a memória da equipe.",
     "Share an AI conversation and everyone follows it live, sends requests to a queue and the AI answers one at a "
     "time. There are also channels, direct conversations, tasks and the team's memory.",
     "Comparte una conversación de IA y todos la siguen en vivo, envían pedidos a una cola y la IA responde uno a la "
     "vez. También hay canales, conversaciones directas, tareas y la memoria del equipo.",
     "AIとの会話を共有すると、全員がリアルタイムで見られ、依頼はキューに入り、AIが1件ずつ答えます。チャンネル、"
     "ダイレクト会話、タスク、チームのメモリーもあります。"},
    {"Configurações da equipe", "Team settings", "Configuración del equipo", "チームの設定"},
    {"Conversa com cliente", "Conversation with a client", "Conversación con un cliente", "顧客との会話"},
    {"Conversa direta", "Direct conversation", "Conversación directa", "ダイレクト会話"},
    {"Convite", "Invitation", "Invitación", "招待"},
    {"Convite para a equipe", "Team invitation", "Invitación al equipo", "チームへの招待"},
    {"Entrar com convite", "Join with an invitation", "Entrar con invitación", "招待で参加"},
    {"Entrar na equipe", "Join the team", "Unirse al equipo", "チームに参加"},
    {"Logo e ajustes da equipe", "Team logo and settings", "Logo y ajustes del equipo", "チームのロゴと設定"},
    {"Membros", "Members", "Miembros", "メンバー"},
    {"Nome do canal", "Channel name", "Nombre del canal", "チャンネル名"},
    {"Nome do grupo", "Group name", "Nombre del grupo", "グループ名"},
    {"Nova conversa de IA", "New AI conversation", "Nueva conversación de IA", "新しいAI会話"},
    {"Novo canal", "New channel", "Nuevo canal", "新しいチャンネル"},
    {"Novo grupo", "New group", "Nuevo grupo", "新しいグループ"},
    {"Não foi possível abrir a conversa compartilhada.", "Could not open the shared conversation.",
     "No se pudo abrir la conversación compartida.", "共有された会話を開けませんでした。"},
    {"Registro", "Log", "Registro", "記録"},
    {"Suas equipes", "Your teams", "Tus equipos", "あなたのチーム"},
    {"Tenho um convite", "I have an invitation", "Tengo una invitación", "招待を受けています"},
    {"Trabalhe com a sua equipe no mesmo chat", "Work with your team in the same chat",
     "Trabaja con tu equipo en el mismo chat", "同じチャットでチームと一緒に作業"},
    {"Trocar de equipe", "Switch team", "Cambiar de equipo", "チームを切り替え"},
    {"Você entrou na equipe.", "You joined the team.", "Te uniste al equipo.", "チームに参加しました。"},
    {"convidou você para a equipe", "invited you to the team", "te invitó al equipo",
     "があなたをチームに招待しました:"},
    {"membro", "member", "miembro", "人のメンバー"},
    {"membros", "members", "miembros", "人のメンバー"},
    {"online", "online", "en línea", "人がオンライン"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
