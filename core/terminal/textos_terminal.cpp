#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Identificador de comando inválido.", "Invalid command identifier.", "Identificador de comando no válido.", "コマンド識別子が無効です。"},
    {"caracteres omitidos nesta linha", "characters left out of this line", "caracteres omitidos en esta línea", "文字をこの行から省略しました"},
    {"caracteres da saída passaram rápido demais para a tela; o fim continua abaixo", "characters of output went by too fast for the screen; the end follows below", "caracteres de la salida pasaron demasiado rápido para la pantalla; el final sigue abajo", "文字の出力が速すぎて画面に表示できませんでした。続きは下にあります"},
    {"O terminal não abriu: ", "The terminal did not open: ", "La terminal no se abrió: ", "ターミナルを開けませんでした: "},
    {"Não consegui entrar na pasta ", "Could not enter the folder ", "No pude entrar en la carpeta ", "フォルダーに入れませんでした: "},
    {"Não consegui iniciar o shell ", "Could not start the shell ", "No pude iniciar el shell ", "シェルを起動できませんでした: "},
    {"Bloqueado: Terminal deste computador está desligado nos Ajustes.", "Blocked: This computer's terminal is turned off in Settings.", "Bloqueado: Terminal de este equipo está desactivado en Ajustes.", "ブロックされました: このコンピューターのターミナルは設定でオフになっています。"},
    {"Bloqueado: Terminal por SSH está desligado nos Ajustes.", "Blocked: Terminal over SSH is turned off in Settings.", "Bloqueado: Terminal por SSH está desactivado en Ajustes.", "ブロックされました: SSH 経由のターミナルは設定でオフになっています。"},
    {"Sem conexão. Escolha um servidor primeiro.", "No connection. Choose a server first.", "Sin conexión. Elige un servidor primero.", "接続がありません。先にサーバーを選んでください。"},
    {"O shell por SSH ainda não está disponível neste aparelho.", "The SSH shell is not available on this device yet.", "El shell por SSH todavía no está disponible en este equipo.", "SSH のシェルはこのデバイスではまだ使えません。"},
    {"[sessão encerrada]", "[session ended]", "[sesión terminada]", "[セッション終了]"},
    {"A identidade de ", "The identity of ", "La identidad de ", "サーバー "},
    {" mudou desde a última vez. Ou o servidor foi reinstalado, ou tem alguém no meio do caminho. Não conecte até ter certeza.", " changed since last time. Either the server was reinstalled or someone is in the middle. Do not connect until you are sure.", " cambió desde la última vez. O el servidor se reinstaló, o hay alguien en medio. No te conectes hasta estar seguro.", " の身元が前回から変わりました。サーバーが再インストールされたか、途中に誰かがいます。確信できるまで接続しないでください。"},
    {" ainda não foi confirmada. Conecte pela janela principal para conferir.", " has not been confirmed yet. Connect from the main window to check it.", " todavía no se confirmó. Conéctate desde la ventana principal para revisarla.", " の身元はまだ確認されていません。メインウィンドウから接続して確認してください。"},
    {"Não achei esse servidor. Confira o endereço.", "Could not find that server. Check the address.", "No encontré ese servidor. Revisa la dirección.", "そのサーバーが見つかりませんでした。アドレスを確認してください。"},
    {"O servidor respondeu, mas recusou a porta. O SSH está ligado nela?", "The server answered but refused the port. Is SSH running on it?", "El servidor respondió, pero rechazó el puerto. ¿El SSH está activo en él?", "サーバーは応答しましたが、ポートを拒否しました。そのポートで SSH は動いていますか?"},
    {"O servidor não respondeu. Pode ser a rede, o firewall ou a porta.", "The server did not answer. It may be the network, the firewall or the port.", "El servidor no respondió. Puede ser la red, el firewall o el puerto.", "サーバーが応答しませんでした。ネットワーク、ファイアウォール、またはポートの問題かもしれません。"},
    {"A senha da chave não abriu o arquivo.", "The key's passphrase did not open the file.", "La contraseña de la clave no abrió el archivo.", "鍵のパスフレーズでファイルを開けませんでした。"},
    {"Não consegui ler esse arquivo de chave.", "Could not read that key file.", "No pude leer ese archivo de clave.", "その鍵ファイルを読めませんでした。"},
    {"O servidor recusou a chave SSH e a senha configuradas.", "The server refused the configured SSH key and password.", "El servidor rechazó la clave SSH y la contraseña configuradas.", "サーバーは設定された SSH 鍵とパスワードを拒否しました。"},
    {"O servidor recusou a chave SSH configurada.", "The server refused the configured SSH key.", "El servidor rechazó la clave SSH configurada.", "サーバーは設定された SSH 鍵を拒否しました。"},
    {"O servidor recusou a senha SSH configurada.", "The server refused the configured SSH password.", "El servidor rechazó la contraseña SSH configurada.", "サーバーは設定された SSH パスワードを拒否しました。"},
    {"O servidor recusou a autenticação SSH; nenhuma senha ou chave válida chegou à tentativa.", "The server refused SSH authentication; no valid password or key reached the attempt.", "El servidor rechazó la autenticación SSH; ninguna contraseña o clave válida llegó al intento.", "サーバーは SSH 認証を拒否しました。有効なパスワードや鍵が試行に届きませんでした。"},
    {"Não consegui conectar.", "Could not connect.", "No pude conectar.", "接続できませんでした。"},
    {"A conta mudou durante a conexão. Conecte novamente.", "The account changed during the connection. Connect again.", "La cuenta cambió durante la conexión. Conéctate de nuevo.", "接続中にアカウントが変わりました。もう一度接続してください。"},
    {"Conectando em ", "Connecting to ", "Conectando a ", "接続中: "},
    {"A conexão caiu e este aparelho não tem uma chave ou senha disponível para reconectar sozinho.", "The connection dropped and this device has no key or password to reconnect by itself.", "La conexión se cayó y este equipo no tiene una clave o contraseña para reconectarse solo.", "接続が切れました。このデバイスには自動で再接続するための鍵やパスワードがありません。"},
    {"[a conexão caiu]", "[the connection dropped]", "[la conexión se cayó]", "[接続が切れました]"},
    {"A conexão caiu. Verificando a credencial protegida.", "The connection dropped. Checking the protected credential.", "La conexión se cayó. Revisando la credencial protegida.", "接続が切れました。保護された認証情報を確認しています。"},
    {"A conexão caiu. O Zerezi está tentando religar sozinho.", "The connection dropped. Zerezi is trying to reconnect by itself.", "La conexión se cayó. Zerezi está intentando reconectarse solo.", "接続が切れました。Zerezi が自動で再接続しています。"},
    {"Não consegui religar após 5 tentativas. Use Reconectar para tentar novamente.", "Could not reconnect after 5 attempts. Use Reconnect to try again.", "No pude reconectar tras 5 intentos. Usa Reconectar para intentarlo de nuevo.", "5 回試しても再接続できませんでした。「再接続」でもう一度試してください。"},
    {"[não consegui religar; use Reconectar]", "[could not reconnect; use Reconnect]", "[no pude reconectar; usa Reconectar]", "[再接続できませんでした。「再接続」を使ってください]"},
    {"[a conexão caiu; religando em ", "[the connection dropped; reconnecting in ", "[la conexión se cayó; reconectando en ", "[接続が切れました。再接続まで "},
    {"O terminal não está aberto.", "The terminal is not open.", "La terminal no está abierta.", "ターミナルが開いていません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
