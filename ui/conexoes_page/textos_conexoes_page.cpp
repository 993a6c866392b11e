#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDasConexoes[] = {
    {"Não foi possível concluir a ação. Tente novamente.", "Could not finish the action. Try again.",
     "No se pudo completar la acción. Inténtalo de nuevo.", "操作を完了できませんでした。もう一度お試しください。"},
    {"Autenticação", "Authentication", "Autenticación", "認証"},
    {"Senha ou chave protegida", "Password or protected key", "Contraseña o clave protegida",
     "パスワードまたは保護されたキー"},
    {"Desde", "Since", "Desde", "開始"},
    {"Não disponível", "Not available", "No disponible", "利用できません"},
    {"Último handshake", "Last handshake", "Último handshake", "最後のハンドシェイク"},
    {"SO / CPU / RAM", "OS / CPU / RAM", "SO / CPU / RAM", "OS / CPU / RAM"},
    {"Não informado pelo host", "Not reported by the host", "No informado por el host", "ホストから報告されていません"},
    {"Sem título", "Untitled", "Sin título", "無題"},
    {"Abrir conversa compartilhada", "Open shared conversation", "Abrir conversación compartida", "共有の会話を開く"},
    {"O acesso remoto segue as permissões do host. A cerca local não autoriza pastas no servidor.",
     "Remote access follows the host's permissions. The local fence does not authorise folders on the server.",
     "El acceso remoto sigue los permisos del host. La cerca local no autoriza carpetas en el servidor.",
     "リモートアクセスはホストの権限に従います。ローカルのフェンスはサーバー上のフォルダーを許可しません。"},
    {"Cerca local ativa. Só estas pastas estão liberadas.", "Local fence on. Only these folders are open.",
     "Cerca local activa. Solo estas carpetas están habilitadas.",
     "ローカルのフェンスが有効です。これらのフォルダーだけが許可されています。"},
    {"Sem cerca local adicional. As permissões do sistema continuam valendo.",
     "No extra local fence. The system's permissions still apply.",
     "Sin cerca local adicional. Los permisos del sistema siguen vigentes.",
     "追加のローカルフェンスはありません。システムの権限は引き続き有効です。"},
    {"Abrir terminal", "Open terminal", "Abrir terminal", "ターミナルを開く"},
    {"Zerezi segura na nuvem", "Zerezi holds it in the cloud", "Zerezi la mantiene en la nube",
     "Zerezi がクラウドで保持"},
    {"Esta pasta pertence a outro aparelho.", "This folder belongs to another device.",
     "Esta carpeta pertenece a otro dispositivo.", "このフォルダーは別のデバイスのものです。"},
    {"Gerencie esta pasta na lista de conversas.", "Manage this folder in the conversation list.",
     "Gestiona esta carpeta en la lista de conversaciones.", "このフォルダーは会話リストで管理してください。"},
    {"Nova pasta de conversas", "New conversation folder", "Nueva carpeta de conversaciones", "新しい会話フォルダー"},
    {"Substituir a sessão avulsa?", "Replace the loose session?", "¿Reemplazar la sesión suelta?",
     "単独セッションを置き換えますか？"},
    {"A sessão avulsa atual será desconectada. As conversas não serão alteradas.",
     "The current loose session will be disconnected. Conversations will not change.",
     "La sesión suelta actual se desconectará. Las conversaciones no cambiarán.",
     "現在の単独セッションは切断されます。会話は変更されません。"},
    {"Não encontrei uma credencial SSH configurada para esta conexão.",
     "I couldn't find an SSH credential set up for this connection.",
     "No encontré una credencial SSH configurada para esta conexión.",
     "この接続に設定された SSH 認証情報が見つかりませんでした。"},
    {"Excluir conexão?", "Delete connection?", "¿Eliminar conexión?", "接続を削除しますか？"},
    {"As conversas desta conexão NÃO são apagadas: elas continuam na sua conta e voltam para cá se você cadastrar a conexão de novo.",
     "This connection's conversations are NOT deleted: they stay in your account and come back here if you add the connection again.",
     "Las conversaciones de esta conexión NO se borran: siguen en tu cuenta y vuelven aquí si registras la conexión de nuevo.",
     "この接続の会話は削除されません。アカウントに残り、接続を再登録するとここに戻ります。"},
};
RegistroDeTabela registroDasConexoes(kLinhasDasConexoes);

} // namespace
} // namespace zerezi::textos
