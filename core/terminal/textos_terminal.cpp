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
    {"O terminal não está aberto.", "The terminal is not open.", "La terminal no está abierta.", "ターミナルが開いていません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
