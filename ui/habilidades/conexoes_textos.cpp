// Texts of the connections tab, its sheet, the disconnect and the forms.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDasConexoes[] = {
    // After the count of a provider's entries.
    {"recursos", "resources", "recursos", "件のリソース"},
    {"Nenhuma conta conectada", "No account connected", "Ninguna cuenta conectada", "接続済みのアカウントはありません"},
    {"Recursos desta conexão", "What this connection offers", "Recursos de esta conexión", "この接続のリソース"},
    {"Conectar outro número", "Connect another number", "Conectar otro número", "別の番号を接続"},
    {"Conectar outra Página", "Connect another Page", "Conectar otra página", "別のページを接続"},
    {"Ainda não dá para conectar este aqui.", "This one can't be connected yet.", "Todavía no se puede conectar este.",
     "これはまだ接続できません。"},
    {"Qual número desconectar?", "Which number should be disconnected?", "¿Qué número desconectar?",
     "どの番号の接続を解除しますか？"},
    {"Todos os números", "All numbers", "Todos los números", "すべての番号"},
    {"A IA perde o acesso à sua Agenda, Tarefas, Contatos, Gmail e Drive. A sua conta do Zerezi e as suas conversas não "
     "mudam, e você pode conectar de novo a qualquer hora — é assim que se renova o acesso quando o Google o revoga.",
     "The AI loses access to your Calendar, Tasks, Contacts, Gmail and Drive. Your Zerezi account and your "
     "conversations stay as they are, and you can connect again at any time — that is how access is renewed when "
     "Google revokes it.",
     "La IA pierde el acceso a tu Calendario, Tareas, Contactos, Gmail y Drive. Tu cuenta de Zerezi y tus "
     "conversaciones no cambian, y puedes conectar de nuevo cuando quieras: así se renueva el acceso cuando Google lo "
     "revoca.",
     "AI はカレンダー、ToDo、連絡先、Gmail、ドライブにアクセスできなくなります。Zerezi "
     "のアカウントと会話は変わらず、いつでも再接続できます。Google がアクセスを取り消したときは、この方法でアクセスを更新します。"},
    {"O Zerezi perde o acesso aos repositórios e a instalação do GitHub App é removida das contas conectadas. Código, "
     "issues e pull requests existentes não são apagados.",
     "Zerezi loses access to the repositories and the GitHub App installation is removed from the connected accounts. "
     "Existing code, issues and pull requests are not deleted.",
     "Zerezi pierde el acceso a los repositorios y la instalación de la GitHub App se quita de las cuentas conectadas. "
     "El código, los issues y los pull requests existentes no se borran.",
     "Zerezi はリポジトリにアクセスできなくなり、接続済みアカウントから GitHub App "
     "のインストールが削除されます。既存のコード、Issue、プルリクエストは削除されません。"},
    {"A IA perde o acesso à caixa IMAP e ao envio SMTP. Nenhum e-mail é apagado do servidor e você pode conectar "
     "novamente.",
     "The AI loses access to the IMAP mailbox and to sending through SMTP. No e-mail is deleted from the server and you "
     "can connect again.",
     "La IA pierde el acceso al buzón IMAP y al envío SMTP. No se borra ningún correo del servidor y puedes conectar de "
     "nuevo.",
     "AI は IMAP メールボックスと SMTP 送信にアクセスできなくなります。サーバーのメールは削除されず、再接続できます。"},
    {"A IA perde o acesso de leitura ao banco. Nenhuma tabela ou dado é alterado, e você pode conectar novamente quando "
     "quiser.",
     "The AI loses read access to the database. No table or data is changed, and you can connect again whenever you "
     "like.",
     "La IA pierde el acceso de lectura a la base de datos. No se cambia ninguna tabla ni dato, y puedes conectar de "
     "nuevo cuando quieras.",
     "AI はデータベースを読み取れなくなります。テーブルやデータは変更されず、いつでも再接続できます。"},
    {"As conversas deste número saem da caixa Mensagens deste e dos outros aparelhos, e a equipe perde o acesso. A sua "
     "conta do Zerezi não muda, e dá para conectar de novo.",
     "This number's conversations leave the Messages inbox on this and your other devices, and the team loses access. "
     "Your Zerezi account stays as it is, and you can connect again.",
     "Las conversaciones de este número salen de la bandeja Mensajes de este y de los demás dispositivos, y el equipo "
     "pierde el acceso. Tu cuenta de Zerezi no cambia y puedes conectar de nuevo.",
     "この番号の会話はこのデバイスと他のデバイスのメッセージ受信箱から消え、チームもアクセスできなくなります。Zerezi "
     "のアカウントは変わらず、再接続できます。"},
    {"O Zerezi poderá listar tabelas, entender o esquema e analisar dados. Apenas consultas de leitura são aceitas e a "
     "credencial fica cifrada. Use de preferência um usuário do banco que também seja somente leitura.",
     "Zerezi will be able to list tables, understand the schema and analyse data. Only read queries are accepted and "
     "the credential is kept encrypted. Preferably use a database user that is read-only as well.",
     "Zerezi podrá listar tablas, entender el esquema y analizar datos. Solo se aceptan consultas de lectura y la "
     "credencial queda cifrada. Usa preferentemente un usuario de la base que también sea de solo lectura.",
     "Zerezi はテーブルの一覧表示、スキーマの把握、データの分析ができるようになります。読み取りクエリのみ受け付け、"
     "認証情報は暗号化して保管されます。できれば読み取り専用のデータベースユーザーを使ってください。"},
    {"SQLite, localhost, VPN ou intranet: use um MCP no computador ou remote que realmente alcança o banco. A credencial "
     "e o arquivo permanecem nesse ambiente.",
     "SQLite, localhost, VPN or intranet: use an MCP on the computer or a remote one that really reaches the database. "
     "The credential and the file stay in that environment.",
     "SQLite, localhost, VPN o intranet: usa un MCP en el equipo o remoto que realmente llegue a la base. La credencial "
     "y el archivo permanecen en ese entorno.",
     "SQLite、localhost、VPN、イントラネットの場合は、実際にデータベースへ届く PC 上またはリモートの MCP "
     "を使ってください。認証情報とファイルはその環境に残ります。"},
    {"Abrir MCP", "Open MCP", "Abrir MCP", "MCP を開く"},
    {"Tipo de banco", "Database type", "Tipo de base de datos", "データベースの種類"},
    {"Nome para reconhecer", "Name to recognise it", "Nombre para reconocerla", "識別用の名前"},
    {"Ex.: Loja principal", "E.g. Main store", "Ej.: Tienda principal", "例: メインストア"},
    {"Servidor público", "Public server", "Servidor público", "公開サーバー"},
    {"Banco de dados", "Database", "Base de datos", "データベース"},
    {"Exigir conexão SSL/TLS", "Require an SSL/TLS connection", "Exigir conexión SSL/TLS", "SSL/TLS 接続を必須にする"},
    {"Recomendado para todo banco acessível pela internet.", "Recommended for any database reachable over the internet.",
     "Recomendado para toda base accesible por internet.", "インターネットから接続できるデータベースには推奨します。"},
    {"Testar e conectar", "Test and connect", "Probar y conectar", "テストして接続"},
    {"Testando conexão segura", "Testing the secure connection", "Probando la conexión segura", "安全な接続をテスト中"},
    {"Entre na sua conta para conectar o banco.", "Sign in to your account to connect the database.",
     "Inicia sesión en tu cuenta para conectar la base de datos.",
     "データベースを接続するにはアカウントにログインしてください。"},
    {"Use os mesmos dados que você colocaria no aplicativo de e-mail do celular. IMAP lê e organiza; SMTP envia. A "
     "senha fica cifrada e nunca volta para o aplicativo.",
     "Use the same details you would enter in your phone's e-mail app. IMAP reads and organises; SMTP sends. The "
     "password is kept encrypted and never comes back to the app.",
     "Usa los mismos datos que pondrías en la aplicación de correo del móvil. IMAP lee y organiza; SMTP envía. La "
     "contraseña queda cifrada y nunca vuelve a la aplicación.",
     "スマートフォンのメールアプリに入力するのと同じ情報を使ってください。IMAP は読み取りと整理、SMTP "
     "は送信を行います。パスワードは暗号化して保管され、アプリに戻ることはありません。"},
    {"Seu e-mail", "Your e-mail", "Tu correo", "メールアドレス"},
    {"Normalmente é o e-mail completo", "Usually the full e-mail address", "Normalmente es el correo completo",
     "通常はメールアドレス全体です"},
    {"Senha ou senha de aplicativo", "Password or app password", "Contraseña o contraseña de aplicación",
     "パスワードまたはアプリパスワード"},
    {"Servidor IMAP", "IMAP server", "Servidor IMAP", "IMAP サーバー"},
    {"Servidor SMTP", "SMTP server", "Servidor SMTP", "SMTP サーバー"},
    {"Segurança IMAP", "IMAP security", "Seguridad IMAP", "IMAP のセキュリティ"},
    {"Segurança SMTP", "SMTP security", "Seguridad SMTP", "SMTP のセキュリティ"},
    {"Entre na sua conta para conectar o e-mail.", "Sign in to your account to connect the e-mail.",
     "Inicia sesión en tu cuenta para conectar el correo.", "メールを接続するにはアカウントにログインしてください。"},
    {"Entre na sua conta para conectar o GitHub.", "Sign in to your account to connect GitHub.",
     "Inicia sesión en tu cuenta para conectar GitHub.", "GitHub を接続するにはアカウントにログインしてください。"},
    {"Entre na sua conta para conectar o Google.", "Sign in to your account to connect Google.",
     "Inicia sesión en tu cuenta para conectar Google.", "Google を接続するにはアカウントにログインしてください。"},
};
RegistroDeTabela registroDasConexoes(kLinhasDasConexoes);
} // namespace
} // namespace zerezi::textos
