#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Mensagem", "Message", "Mensaje", "メッセージ"},
    {"Acesso completo", "Full access", "Acceso completo", "フルアクセス"},
    {"Liberar tudo", "Allow everything", "Permitir todo", "すべて許可"},
    {"Política de aprovação", "Approval policy", "Política de aprobación", "承認ポリシー"},
    {"(o que a IA pode fazer sem perguntar)", "(what the AI may do without asking)",
     "(lo que la IA puede hacer sin preguntar)", "（AIが確認せずにできること）"},
    {"O que a IA pode fazer sem parar para te perguntar.", "What the AI may do without stopping to ask you.",
     "Lo que la IA puede hacer sin detenerse a preguntarte.", "AIがあなたに確認せずに行えること。"},
    {"Personalizado — as portas abaixo não seguem nenhum atalho.",
     "Custom — the doors below follow no preset.", "Personalizado: las puertas de abajo no siguen ningún atajo.",
     "カスタム — 以下の扉はどのプリセットにも従っていません。"},
    {"Ajuste fino", "Fine-tune", "Ajuste fino", "細かく調整"},
    {"Abrir cada porta por conta própria: terminal, arquivos, navegador.",
     "Open each door on its own: terminal, files, browser.",
     "Abrir cada puerta por separado: terminal, archivos, navegador.",
     "扉をひとつずつ開く：ターミナル、ファイル、ブラウザー。"},
    {"o que o app não ler é lido no servidor do Zerezi", "what the app can't read is read on Zerezi's server",
     "lo que la app no lea se lee en el servidor de Zerezi", "アプリで読めないものは Zerezi のサーバーで読み取ります"},
    {"MCP fixo", "Pinned MCP", "MCP fijo", "固定された MCP"},
    {"Escolher MCPs desta conversa", "Choose this conversation's MCPs", "Elegir los MCP de esta conversación",
     "この会話の MCP を選ぶ"},
    {"Perfis de trabalhadores", "Worker profiles", "Perfiles de trabajadores", "ワーカーのプロファイル"},
    {"Delegue com o perfil", "Delegate with the profile", "Delega con el perfil", "次のプロファイルで委任"},
    {"Grupo", "Group", "Grupo", "グループ"},
    {"Equipe", "Team", "Equipo", "チーム"},
    {"Conversa com outras pessoas: todos veem e a IA responde para todos.",
     "A conversation with other people: everyone sees it and the AI answers everyone.",
     "Conversación con otras personas: todos la ven y la IA responde a todos.",
     "ほかの人との会話：全員が見られ、AIは全員に返答します。"},
    {"Conversa da sua equipe: todos da equipe veem e a IA responde na fila.",
     "Your team's conversation: the whole team sees it and the AI answers in turn.",
     "Conversación de tu equipo: todo el equipo la ve y la IA responde por turnos.",
     "チームの会話：チーム全員が見られ、AIは順番に返答します。"},
    {"Permissões", "Permissions", "Permisos", "権限"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
