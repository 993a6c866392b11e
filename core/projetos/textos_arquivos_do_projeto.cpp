#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Caminho com link simbólico: ", "Path with a symbolic link: ", "Ruta con un enlace simbólico: ",
     "シンボリックリンクを含むパス: "},
    {"Fora da pasta do projeto: ", "Outside the project folder: ", "Fuera de la carpeta del proyecto: ",
     "プロジェクトフォルダーの外です: "},
    {"A Dazudir só usa pastas locais liberadas.", "Dazudir only uses local folders you released.",
     "Dazudir solo usa carpetas locales liberadas.", "Dazudirは許可されたローカルフォルダーだけを使います。"},
    {"O arquivo mudou durante a aprovação. Nada foi gravado.",
     "The file changed during approval. Nothing was written.",
     "El archivo cambió durante la aprobación. No se guardó nada.",
     "承認中にファイルが変更されました。何も書き込まれていません。"},
    {"Pastas de outro aparelho ainda não estão disponíveis para arquivos.",
     "Folders of another device are not available for files yet.",
     "Las carpetas de otro dispositivo aún no están disponibles para archivos.",
     "別のデバイスのフォルダーはまだファイル操作に使えません。"},
    {"Pastas SSH ainda não estão disponíveis para arquivos.", "SSH folders are not available for files yet.",
     "Las carpetas SSH aún no están disponibles para archivos.", "SSHフォルダーはまだファイル操作に使えません。"},
    {"Checkpoint bloqueado: caminho com link simbólico.", "Checkpoint blocked: path with a symbolic link.",
     "Checkpoint bloqueado: ruta con un enlace simbólico.", "チェックポイントを停止しました: パスにシンボリックリンクがあります。"},
    {"Sem conexão com o servidor.", "No connection to the server.", "Sin conexión con el servidor.",
     "サーバーに接続できません。"},
    {"Remover arquivo", "Remove file", "Eliminar archivo", "ファイルを削除"},
    {"Mover para", "Move to", "Mover a", "移動先"},
    {"Arquivo binário", "Binary file", "Archivo binario", "バイナリファイル"},
    {"O trecho a trocar não pode ser vazio.", "The excerpt to replace cannot be empty.",
     "El fragmento a reemplazar no puede estar vacío.", "置き換える部分を空にすることはできません。"},
    {"As quebras de linha já foram comparadas como equivalentes. Confira o conteúdo, os espaços e a indentação, sem o número de linha.",
     "Line breaks were already compared as equivalent. Check the content, the spaces and the indentation, without the line number.",
     "Los saltos de línea ya se compararon como equivalentes. Revisa el contenido, los espacios y la sangría, sin el número de línea.",
     "改行はすでに同等として比較しました。行番号を除いて、内容・空白・インデントを確認してください。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
