#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Atualizar", "Refresh", "Actualizar", "更新"},
    {"pastas", "folders", "carpetas", "フォルダー"},
    {"Nenhuma subpasta aqui.", "No subfolders here.", "No hay subcarpetas aquí.", "ここにはサブフォルダーがありません。"},
    {"Não consegui abrir os arquivos:", "Could not open the files:", "No pude abrir los archivos:", "ファイルを開けませんでした:"},
    {"Sem permissão para ver esta pasta.", "No permission to view this folder.", "Sin permiso para ver esta carpeta.",
     "このフォルダーを表示する権限がありません。"},
    {"Esta conexão não abre arquivos remotos.", "This connection cannot open remote files.",
     "Esta conexión no abre archivos remotos.", "この接続ではリモートのファイルを開けません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
