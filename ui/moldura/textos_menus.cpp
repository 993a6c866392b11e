#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Mudar a foto", "Change photo", "Cambiar la foto", "写真を変更"},
    {"Adicionar descrição", "Add description", "Añadir descripción", "説明を追加"},
    {"a IA não vai conseguir ler", "the AI won't be able to read it", "la IA no podrá leerlo", "AI は読み取れません"},
    {"Mostrar na pasta", "Show in folder", "Mostrar en la carpeta", "フォルダーで表示"},
    {"Copiar arquivo", "Copy file", "Copiar archivo", "ファイルをコピー"},
    {"Não foi possível abrir a pasta.", "Could not open the folder.", "No se pudo abrir la carpeta.",
     "フォルダーを開けませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
