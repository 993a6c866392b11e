#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoClienteDePasta[] = {
    {"O outro aparelho não reconheceu esta ligação. Ele pode ter parado de compartilhar — peça o código de novo.", "The other device did not recognise this link. It may have stopped sharing — ask for the code again.", "El otro dispositivo no reconoció esta conexión. Puede que haya dejado de compartir — pide el código de nuevo.", "相手のデバイスがこの接続を認識しませんでした。共有をやめた可能性があります。もう一度コードを聞いてください。"},
    {"Esse caminho está fora da pasta compartilhada.", "That path is outside the shared folder.", "Esa ruta está fuera de la carpeta compartida.", "そのパスは共有フォルダーの外にあります。"},
    {"Não achei esse arquivo no outro aparelho.", "That file was not found on the other device.", "No encontré ese archivo en el otro dispositivo.", "相手のデバイスにそのファイルが見つかりませんでした。"},
    {"O outro aparelho respondeu ", "The other device answered ", "El otro dispositivo respondió ", "相手のデバイスの応答: "},
    {"Código errado. Confira o que está na tela do outro aparelho.", "Wrong code. Check what is on the other device's screen.", "Código incorrecto. Revisa lo que aparece en la pantalla del otro dispositivo.", "コードが違います。相手のデバイスの画面を確認してください。"},
    {"O outro aparelho parou de compartilhar.", "The other device stopped sharing.", "El otro dispositivo dejó de compartir.", "相手のデバイスは共有をやめました。"},
    {"Não alcancei esse aparelho. Os dois estão no mesmo wi-fi?", "Could not reach that device. Are both on the same Wi-Fi?", "No pude alcanzar ese dispositivo. ¿Los dos están en la misma wifi?", "そのデバイスに届きませんでした。両方とも同じ Wi-Fi にありますか?"},
    {"O outro aparelho não respondeu a tempo.", "The other device did not answer in time.", "El otro dispositivo no respondió a tiempo.", "相手のデバイスが時間内に応答しませんでした。"},
    {"A pasta em rede foi fechada neste aparelho. Abra-a de novo para continuar.", "The network folder was closed on this device. Open it again to continue.", "La carpeta en red se cerró en este dispositivo. Ábrela de nuevo para continuar.", "ネットワークフォルダーはこのデバイスで閉じられました。続けるにはもう一度開いてください。"},
};
RegistroDeTabela registroDoClienteDePasta(kLinhasDoClienteDePasta);
} // namespace
} // namespace zerezi::textos
