#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Não consegui abrir o arquivo", "I couldn't open the file", "No pude abrir el archivo", "ファイルを開けませんでした"},
    {"Abrir com…", "Open with…", "Abrir con…", "ほかのアプリで開く…"},
    {"Sem prévia para este tipo de arquivo.", "No preview for this kind of file.", "Sin vista previa para este tipo de archivo.", "この種類のファイルはプレビューできません。"},
    {"Pausar", "Pause", "Pausar", "一時停止"},
    {"Reproduzir", "Play", "Reproducir", "再生"},
    {"A conta mudou. Abra novamente.", "The account changed. Open it again.", "La cuenta cambió. Ábralo de nuevo.", "アカウントが変わりました。もう一度開いてください。"},
    {"Este tipo de arquivo não abre aqui por segurança. Baixe se confiar na origem.", "This kind of file doesn't open here, for safety. Download it if you trust where it came from.", "Este tipo de archivo no se abre aquí por seguridad. Descárguelo si confía en el origen.", "安全のため、この種類のファイルはここでは開けません。入手元を信頼できる場合はダウンロードしてください。"},
    {"Não consegui copiar o arquivo", "I couldn't copy the file", "No pude copiar el archivo", "ファイルをコピーできませんでした"},
    {"O vídeo abre no reprodutor do sistema.", "The video opens in the system's player.", "El video se abre en el reproductor del sistema.", "動画はシステムのプレーヤーで開きます。"},
    {"Mais ações", "More actions", "Más acciones", "その他の操作"},
    {"Próximo", "Next", "Siguiente", "次へ"},
    {"Reduzir", "Zoom out", "Reducir", "縮小"},
    {"Ampliar", "Zoom in", "Ampliar", "拡大"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
