#include "app/desktop/privacidade.hpp"

#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {

std::string Privacidade::curta(bool conta) { return t(conta ? comConta : semConta); }

std::string Privacidade::completa() { return t(textoCompleto); }

namespace textos {
namespace {
constexpr Traducao kLinhas[] = {
    {Privacidade::textoCompleto,
     "Your provider keys stay on this device and never leave it. WITHOUT an account, your chats stay only here too. "
     "WITH an account, they sync and are kept on the Zerezi server — that is what lets you reopen a chat on another "
     "device. Messages go to the AI provider you chose. A document the app cannot read by itself goes to the server, "
     "which returns the text and deletes the file at once; if it is a scanned page, the image is read by an AI "
     "provider outside Brazil. .docx, .xlsx and text files are read here and never leave the device. When you "
     "connect over SSH WITH A KEY FILE, on the computer and signed in to your account, that key is uploaded "
     "ENCRYPTED to your account's vault — that is what lets your phone connect to the same server without asking "
     "for anything. This is ON by default and can be turned off in Settings, under \"SSH key goes to the cloud on "
     "its own\"; when you turn it off, the app offers to delete from the server the keys already uploaded. Turning "
     "on the cloud host for a connection uses that same key so the VPS can hold the session while this computer is "
     "off.",
     "Tus claves de proveedor se quedan en este dispositivo y no salen de aquí. SIN cuenta, las conversaciones "
     "también se quedan solo aquí. CON cuenta, se sincronizan y pasan a guardarse en el servidor de Zerezi — eso es "
     "lo que te permite reabrir la conversación en otro dispositivo. Los mensajes van al proveedor de IA que "
     "elegiste. El documento que la app no logra leer sola va al servidor, que devuelve el texto y borra el archivo "
     "en el acto; si es una página escaneada, la imagen la lee un proveedor de IA fuera de Brasil. .docx, .xlsx y "
     "texto se leen aquí y no salen del dispositivo. Al conectar por SSH CON ARCHIVO DE CLAVE, en la computadora y "
     "dentro de tu cuenta, esa clave sube CIFRADA a la bóveda de tu cuenta — es lo que permite que el celular se "
     "conecte al mismo servidor sin pedir nada. Esto viene ACTIVADO de fábrica y se desactiva en Ajustes, en \"La "
     "clave SSH va a la nube sola\"; al desactivarlo, la app ofrece borrar del servidor las claves que ya subieron. "
     "Activar el host en la nube en una conexión usa esa misma clave para que el VPS mantenga la sesión con esta "
     "computadora apagada.",
     "プロバイダーのキーはこのデバイスに保存され、外に出ることはありません。アカウントなしでは、会話もここだけに保存されます。"
     "アカウントありでは、会話が同期され Zerezi のサーバーに保存されます — そのため別のデバイスで会話を開き直せます。"
     "メッセージはあなたが選んだ AI プロバイダーに送られます。アプリが自分で読めない文書はサーバーに送られ、"
     "サーバーはテキストを返してファイルをすぐに削除します。スキャンしたページの場合、画像はブラジル国外の AI プロバイダーが読み取ります。"
     ".docx、.xlsx とテキストはここで読み取られ、デバイスの外には出ません。キーファイルを使って SSH で接続すると、"
     "コンピューター上でアカウントにサインインしている場合、そのキーは暗号化されてアカウントの保管庫にアップロードされます — "
     "そのためスマートフォンが何も聞かずに同じサーバーに接続できます。これは初期設定でオンになっており、設定の"
     "「SSH キーを自動でクラウドへ」でオフにできます。オフにすると、アップロード済みのキーをサーバーから削除するよう提案します。"
     "接続でクラウドホストをオンにすると、同じキーを使って、このコンピューターの電源が切れていても VPS がセッションを保持します。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace textos

} // namespace zerezi
