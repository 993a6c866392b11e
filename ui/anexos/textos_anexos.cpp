#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"passa do teto de", "exceeds the limit of", "supera el límite de", "上限を超えています:"},
    {"tipo de arquivo não suportado", "file type not supported", "tipo de archivo no compatible",
     "対応していないファイル形式です"},
    {"lendo no servidor...", "reading on the server...", "leyendo en el servidor...", "サーバーで読み取り中..."},
    {"Não consegui ler o arquivo", "I couldn't read the file", "No pude leer el archivo",
     "ファイルを読み込めませんでした"},
    {"Não consegui abrir o seletor de arquivos", "I couldn't open the file chooser",
     "No pude abrir el selector de archivos", "ファイル選択を開けませんでした"},
    {"Não consegui abrir a câmera", "I couldn't open the camera", "No pude abrir la cámara",
     "カメラを開けませんでした"},
    {"nenhuma câmera disponível", "no camera available", "ninguna cámara disponible", "使えるカメラがありません"},
    {"Tirar foto", "Take photo", "Tomar foto", "写真を撮る"},
    {"Imagem da câmera", "Camera picture", "Imagen de la cámara", "カメラの映像"},
    {"a câmera parou", "the camera stopped", "la cámara se detuvo", "カメラが止まりました"},
    {"a câmera não começou a mostrar a imagem", "the camera did not start showing its picture",
     "la cámara no empezó a mostrar la imagen", "カメラの映像が始まりませんでした"},
    {"não consegui guardar a foto", "I couldn't save the photo", "no pude guardar la foto", "写真を保存できませんでした"},
    {"Anexar arquivos", "Attach files", "Adjuntar archivos", "ファイルを添付"},
    {"Escolher imagens", "Choose images", "Elegir imágenes", "画像を選ぶ"},
    {"Imagens", "Images", "Imágenes", "画像"},
    {"o arquivo não tem texto dentro", "the file has no text in it", "el archivo no tiene texto",
     "ファイルに文字がありません"},
    {"formato que o app não sabe ler", "a format the app cannot read", "un formato que la app no sabe leer",
     "アプリが読めない形式です"},
    {"o arquivo parece danificado", "the file seems damaged", "el archivo parece dañado",
     "ファイルが壊れているようです"},
    {"formato antigo do Office — precisa de conta para ler no servidor, ou salve como .docx, .xlsx ou PDF",
     "old Office format — an account is needed to read it on the server, or save it as .docx, .xlsx or PDF",
     "formato antiguo de Office — se necesita una cuenta para leerlo en el servidor, o guárdalo como .docx, .xlsx "
     "o PDF",
     "古い Office 形式です。サーバーで読むにはアカウントが必要です。または .docx、.xlsx、PDF で保存してください"},
    {"lido no servidor", "read on the server", "leído en el servidor", "サーバーで読み取り済み"},
    {"Não consegui colar o anexo", "I couldn't paste the attachment", "No pude pegar el adjunto",
     "添付を貼り付けられませんでした"},
    {"Solte os arquivos aqui", "Drop the files here", "Suelta los archivos aquí", "ここにファイルをドロップ"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
