#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Abrir arquivo", "Open file", "Abrir archivo", "ファイルを開く"},
    {"Abrir imagem", "Open image", "Abrir imagen", "画像を開く"},
    {"Abrir origem", "Open source page", "Abrir origen", "元のページを開く"},
    {"Arquivo salvo", "File saved", "Archivo guardado", "ファイルを保存しました"},
    {"Aumentar zoom", "Zoom in", "Acercar", "拡大"},
    {"Baixar imagem", "Download image", "Descargar imagen", "画像をダウンロード"},
    {"Captura temporária encerrada", "Temporary capture ended", "Captura temporal finalizada", "一時キャプチャは終了しました"},
    {"Copiar imagem", "Copy image", "Copiar imagen", "画像をコピー"},
    {"Diminuir zoom", "Zoom out", "Alejar", "縮小"},
    {"Manter só neste aparelho", "Keep only on this device", "Mantener solo en este dispositivo", "この端末だけに保存"},
    {"Mídia excluída", "Media deleted", "Medio eliminado", "メディアは削除されました"},
    {"Mídias excluídas", "Media deleted", "Medios eliminados", "メディアは削除されました"},
    {"Não consegui atualizar a nuvem", "Couldn't update the cloud", "No pude actualizar la nube", "クラウドを更新できませんでした"},
    {"Não consegui copiar a imagem", "Couldn't copy the image", "No pude copiar la imagen", "画像をコピーできませんでした"},
    {"Não consegui salvar o arquivo", "Couldn't save the file", "No pude guardar el archivo", "ファイルを保存できませんでした"},
    {"Próxima", "Next", "Siguiente", "次へ"},
    {"Revelar conteúdo sensível", "Reveal sensitive content", "Revelar contenido sensible", "センシティブな内容を表示"},
    {"Salva só neste aparelho, na área privada do Zerezi.", "Saved only on this device, in Zerezi's private area.",
     "Guardada solo en este dispositivo, en el área privada de Zerezi.",
     "この端末のZerezi専用の領域にだけ保存しました。"},
    {"Salvar como", "Save as", "Guardar como", "名前を付けて保存"},
    {"Salvar na nuvem", "Save to cloud", "Guardar en la nube", "クラウドに保存"},
    {"Salvo na sua nuvem", "Saved in your cloud", "Guardado en tu nube", "クラウドに保存済み"},
    {"Só neste aparelho", "Only on this device", "Solo en este dispositivo", "この端末だけ"},
    {"Ver conteúdo sensível", "View sensitive content", "Ver contenido sensible", "センシティブな内容を見る"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
