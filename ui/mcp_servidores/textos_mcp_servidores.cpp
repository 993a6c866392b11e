#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Adicionar servidor MCP", "Add MCP server", "Añadir servidor MCP", "MCP サーバーを追加"},
    {"Ativas", "Active", "Activas", "有効"},
    {"Buscar servidor ou ferramenta MCP", "Search MCP server or tool", "Buscar servidor o herramienta MCP",
     "MCP サーバーまたはツールを検索"},
    {"Catálogo MCP", "MCP catalogue", "Catálogo MCP", "MCP カタログ"},
    {"Comando", "Command", "Comando", "コマンド"},
    {"Conectado e testado", "Connected and tested", "Conectado y probado", "接続してテストしました"},
    {"Consultas lentas podem usar de 1 a 30 minutos. O aperto de mão continua limitado a 30 segundos.",
     "Slow queries may use 1 to 30 minutes. The handshake stays limited to 30 seconds.",
     "Las consultas lentas pueden usar de 1 a 30 minutos. El saludo inicial sigue limitado a 30 segundos.",
     "時間のかかる処理には 1〜30 分を使えます。ハンドシェイクは 30 秒までのままです。"},
    {"Detalhes e recursos", "Details and resources", "Detalles y recursos", "詳細とリソース"},
    {"Documentação, agenda, busca: pode entrar no meio de uma conversa, mas depois de usado não sai dela.",
     "Documentation, calendar, search: it can join in the middle of a conversation, but once used it stays in it.",
     "Documentación, agenda, búsqueda: puede entrar en medio de una conversación, pero una vez usado no sale de ella.",
     "ドキュメント、カレンダー、検索: 会話の途中から加えられますが、一度使うと会話から外れません。"},
    {"Em breve", "Coming soon", "Próximamente", "近日公開"},
    {"Em implementação", "In progress", "En implementación", "実装中"},
    {"Entre na conta para sincronizar MCPs remotos.", "Sign in to sync remote MCPs.",
     "Inicia sesión para sincronizar los MCP remotos.", "リモート MCP を同期するにはサインインしてください。"},
    {"Entre na sua conta para sincronizar MCPs remotos entre os seus aparelhos. MCP por comando continua somente neste "
     "computador.",
     "Sign in to your account to sync remote MCPs across your devices. Command MCPs stay on this computer only.",
     "Inicia sesión en tu cuenta para sincronizar los MCP remotos entre tus dispositivos. Los MCP por comando siguen "
     "solo en esta computadora.",
     "アカウントにサインインすると、リモート MCP を端末間で同期できます。コマンドの MCP はこのコンピューターだけに残ります。"},
    {"Incompatível neste aparelho", "Not compatible with this device", "Incompatible con este dispositivo",
     "この端末には対応していません"},
    {"Incompatível neste aparelho · requer o computador onde foi instalado",
     "Not compatible with this device · needs the computer it was installed on",
     "Incompatible con este dispositivo · requiere la computadora donde se instaló",
     "この端末には対応していません · インストールしたコンピューターが必要です"},
    {"Instalado e testado", "Installed and tested", "Instalado y probado", "インストールしてテストしました"},
    {"Local (comando)", "Local (command)", "Local (comando)", "ローカル (コマンド)"},
    {"MCP remoto acompanha a sua conta e o token fica cifrado no cofre. MCP por comando continua somente neste "
     "computador. Cada uso passa pela sua permissão.",
     "A remote MCP follows your account and its token is encrypted in the vault. Command MCPs stay on this computer "
     "only. Every use goes through your permission.",
     "El MCP remoto acompaña a tu cuenta y el token queda cifrado en la bóveda. Los MCP por comando siguen solo en esta "
     "computadora. Cada uso pasa por tu permiso.",
     "リモート MCP はアカウントと一緒に同期され、トークンは保管庫で暗号化されます。コマンドの MCP はこのコンピューターだけに残ります。"
     "使うたびにあなたの許可が必要です。"},
    {"MCPs remotos sincronizados com a sua conta.", "Remote MCPs synced with your account.",
     "MCP remotos sincronizados con tu cuenta.", "リモート MCP はアカウントと同期済みです。"},
    {"Meus servidores", "My servers", "Mis servidores", "マイサーバー"},
    {"Máquina, VPS, banco ou painel: depois da primeira mensagem fica fixo na conversa. Para usar outro, abra uma nova "
     "conversa.",
     "Machine, VPS, database or dashboard: after the first message it stays fixed in the conversation. To use another, "
     "open a new conversation.",
     "Máquina, VPS, base de datos o panel: tras el primer mensaje queda fijo en la conversación. Para usar otro, abre "
     "una nueva conversación.",
     "マシン、VPS、データベース、管理画面: 最初のメッセージの後は会話に固定されます。別のものを使うには新しい会話を開いてください。"},
    {"Nenhuma ferramenta listada. O servidor pode estar desligado, fora do ar, ou ainda não respondeu.",
     "No tools listed. The server may be off, down, or has not answered yet.",
     "Ninguna herramienta listada. El servidor puede estar apagado, fuera de línea o aún no respondió.",
     "ツールがありません。サーバーがオフか停止中か、まだ応答していない可能性があります。"},
    {"Notificações e relatórios", "Notifications and reports", "Notificaciones e informes", "通知とレポート"},
    {"Não mistura este MCP com outras ferramentas ou conectores.",
     "Does not mix this MCP with other tools or connectors.",
     "No mezcla este MCP con otras herramientas o conectores.", "この MCP を他のツールやコネクタと混ぜません。"},
    {"O comando permanece somente no computador de origem.", "The command stays only on the computer it came from.",
     "El comando permanece solo en la computadora de origen.", "コマンドは元のコンピューターにだけ残ります。"},
    {"O que ele sabe fazer", "What it can do", "Lo que sabe hacer", "できること"},
    {"O que este MCP alcança", "What this MCP reaches", "Lo que alcanza este MCP", "この MCP が届く範囲"},
    {"O que isto faz", "What this does", "Qué hace esto", "これは何をするか"},
    {"Permitir com projeto local", "Allow with a local project", "Permitir con proyecto local",
     "ローカルプロジェクトで許可"},
    {"Permitir com servidor remoto", "Allow with a remote server", "Permitir con servidor remoto",
     "リモートサーバーで許可"},
    {"Projeto local", "Local project", "Proyecto local", "ローカルプロジェクト"},
    {"Recomendado", "Recommended", "Recomendado", "おすすめ"},
    {"Recursos opcionais deste servidor", "Optional resources of this server", "Recursos opcionales de este servidor",
     "このサーバーのオプションのリソース"},
    {"Remoto (URL)", "Remote (URL)", "Remoto (URL)", "リモート (URL)"},
    {"Remover servidor?", "Remove server?", "¿Quitar el servidor?", "サーバーを削除しますか?"},
    {"Revisado por", "Reviewed by", "Revisado por", "レビュー担当"},
    {"Rodar este comando no seu computador?", "Run this command on your computer?",
     "¿Ejecutar este comando en tu computadora?", "このコマンドをコンピューターで実行しますか?"},
    {"Servidor MCP", "MCP server", "Servidor MCP", "MCP サーバー"},
    {"Servidor de ferramentas que você conectou. A IA passa a poder usar o que ele oferece, sempre atrás da permissão "
     "de Ferramentas MCP.",
     "A tool server you connected. The AI can use what it offers, always behind the MCP Tools permission.",
     "Servidor de herramientas que conectaste. La IA puede usar lo que ofrece, siempre tras el permiso de Herramientas "
     "MCP.",
     "あなたが接続したツールサーバーです。AI はその機能を使えますが、常に「MCP ツール」の許可が必要です。"},
    {"Servidor remoto", "Remote server", "Servidor remoto", "リモートサーバー"},
    {"Sincronizando MCPs da conta…", "Syncing the account's MCPs…", "Sincronizando los MCP de la cuenta…",
     "アカウントの MCP を同期中…"},
    {"Tempo máximo por ferramenta (minutos)", "Maximum time per tool (minutes)",
     "Tiempo máximo por herramienta (minutos)", "ツールごとの最大時間 (分)"},
    {"Token (se precisar)", "Token (if needed)", "Token (si hace falta)", "トークン (必要な場合)"},
    {"Uso exclusivo nesta conversa", "Exclusive use in this conversation", "Uso exclusivo en esta conversación",
     "この会話で専用に使う"},
    {"opcionais", "optional", "opcionales", "件のオプション"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
