#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoSeletorMcp[] = {
    {"MCPs desta conversa", "This conversation's MCPs", "MCP de esta conversación", "この会話の MCP"},
    {"Só os conectores ligados aqui serão oferecidos à IA neste chat. Tokens continuam apenas neste aparelho.",
     "Only the connectors switched on here are offered to the AI in this chat. Tokens stay on this device only.",
     "Solo los conectores activados aquí se ofrecerán a la IA en este chat. Los tokens siguen solo en este "
     "dispositivo.",
     "ここでオンにしたコネクタだけがこのチャットで AI に提供されます。トークンはこのデバイスにだけ残ります。"},
    {"Para trocar de MCP, abra uma nova conversa com outro MCP.",
     "To switch MCPs, open a new conversation with another MCP.",
     "Para cambiar de MCP, abre una nueva conversación con otro MCP.",
     "MCP を切り替えるには、別の MCP で新しい会話を開いてください。"},
    {"ZU Suporte é exclusiva: as ferramentas autenticadas da ZU já entram automaticamente e nenhum MCP externo é "
     "misturado.",
     "ZU Support is exclusive: ZU's authenticated tools come in automatically and no external MCP is mixed in.",
     "ZU Soporte es exclusiva: las herramientas autenticadas de ZU entran automáticamente y no se mezcla ningún MCP "
     "externo.",
     "ZU サポートは専用です。ZU の認証済みツールが自動で入り、外部 MCP は混ざりません。"},
    {"Nenhum MCP externo foi configurado. Adicione um em Ajustes > Habilidades > MCP.",
     "No external MCP is set up. Add one in Settings > Skills > MCP.",
     "No se configuró ningún MCP externo. Agrega uno en Ajustes > Habilidades > MCP.",
     "外部 MCP が設定されていません。設定 > スキル > MCP で追加してください。"},
    {"Abrir nova conversa com outro MCP", "Open a new conversation with another MCP",
     "Abrir una nueva conversación con otro MCP", "別の MCP で新しい会話を開く"},
    {"Utilidade", "Utility", "Utilidad", "ユーティリティ"},
    {"Uso exclusivo", "Exclusive use", "Uso exclusivo", "専用"},
    {"Fixo nesta conversa", "Pinned to this conversation", "Fijo en esta conversación", "この会話に固定"},
    {"Fixo nesta conversa. Para usar outro MCP, abra uma nova conversa.",
     "Pinned to this conversation. To use another MCP, open a new conversation.",
     "Fijo en esta conversación. Para usar otro MCP, abre una nueva conversación.",
     "この会話に固定されています。別の MCP を使うには新しい会話を開いてください。"},
    {"Abrir nova conversa com este MCP", "Open a new conversation with this MCP",
     "Abrir una nueva conversación con este MCP", "この MCP で新しい会話を開く"},
    {"A ZU usa somente as ferramentas próprias dela.", "ZU uses only its own tools.",
     "ZU usa solo sus propias herramientas.", "ZU は自分のツールだけを使います。"},
    {"Ative este servidor em Ajustes > Habilidades > MCP.", "Switch this server on in Settings > Skills > MCP.",
     "Activa este servidor en Ajustes > Habilidades > MCP.", "設定 > スキル > MCP でこのサーバーをオンにしてください。"},
    {"Este MCP usa um processo instalado em outro computador. Abra o chat naquele computador para usá-lo.",
     "This MCP uses a process installed on another computer. Open the chat on that computer to use it.",
     "Este MCP usa un proceso instalado en otra computadora. Abre el chat en esa computadora para usarlo.",
     "この MCP は別のコンピューターにインストールされたプロセスを使います。使うにはそのコンピューターでチャットを開いてください。"},
    {"Bloqueado neste projeto local. Altere a compatibilidade em Habilidades.",
     "Blocked in this local project. Change its compatibility in Skills.",
     "Bloqueado en este proyecto local. Cambia la compatibilidad en Habilidades.",
     "このローカルプロジェクトではブロックされています。スキルで互換性を変更してください。"},
    {"Bloqueado neste servidor remoto. Altere a compatibilidade em Habilidades.",
     "Blocked on this remote server. Change its compatibility in Skills.",
     "Bloqueado en este servidor remoto. Cambia la compatibilidad en Habilidades.",
     "このリモートサーバーではブロックされています。スキルで互換性を変更してください。"},
    {"Desligado em Habilidades", "Off in Skills", "Desactivado en Habilidades", "スキルでオフ"},
    {"Requer o computador onde foi instalado", "Needs the computer it was installed on",
     "Requiere la computadora donde se instaló", "インストールしたコンピューターが必要です"},
};
RegistroDeTabela registroDoSeletorMcp(kLinhasDoSeletorMcp);
} // namespace
} // namespace zerezi::textos
