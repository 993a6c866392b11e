#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Nenhum modelo ainda. Escolha um no catálogo.", "No models yet. Pick one in the catalogue.",
     "Ningún modelo todavía. Elige uno en el catálogo.", "モデルはまだありません。カタログから選んでください。"},
    {"Abrir o catálogo", "Open the catalogue", "Abrir el catálogo", "カタログを開く"},
    {"Em uso — escolha outro modelo antes de remover", "In use — choose another model before removing it",
     "En uso: elige otro modelo antes de quitarlo", "使用中 — 削除する前に別のモデルを選んでください"},
    {"Remover do PC", "Remove from this PC", "Quitar del PC", "PC から削除"},
    {"Remover do PC?", "Remove from this PC?", "¿Quitar del PC?", "PC から削除しますか？"},
    {"{nome} ({n} GB) sai da pasta de modelos. Dá para baixar de novo pelo catálogo.",
     "{nome} ({n} GB) leaves the models folder. You can download it again from the catalogue.",
     "{nome} ({n} GB) sale de la carpeta de modelos. Puedes descargarlo de nuevo desde el catálogo.",
     "{nome}（{n} GB）をモデルフォルダーから削除します。カタログからもう一度ダウンロードできます。"},
    {"Modelo removido.", "Model removed.", "Modelo quitado.", "モデルを削除しました。"},
    {"Não consegui remover este modelo.", "Couldn't remove this model.", "No pude quitar este modelo.",
     "このモデルを削除できませんでした。"},
    {"Downloads", "Downloads", "Descargas", "ダウンロード"},
    {"Baixando do Hugging Face…", "Downloading from Hugging Face…", "Descargando de Hugging Face…",
     "Hugging Face からダウンロード中…"},
    {"Conferindo o arquivo (SHA-256)…", "Checking the file (SHA-256)…", "Comprobando el archivo (SHA-256)…",
     "ファイルを確認中 (SHA-256)…"},
    {"Pausado — continua de onde parou", "Paused — resumes where it stopped", "En pausa: sigue donde se quedó",
     "一時停止中 — 止まったところから再開します"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
