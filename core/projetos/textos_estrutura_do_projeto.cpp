#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDaEstrutura[] = {
    {"Abra um projeto primeiro.", "Open a project first.", "Abre un proyecto primero.", "先にプロジェクトを開いてください。"},
    {"Digite um nome válido.", "Type a valid name.", "Escribe un nombre válido.", "有効な名前を入力してください。"},
    {"Use somente o nome, sem /, \\ ou caracteres de controle.", "Use only the name, without /, \\ or control characters.",
     "Usa solo el nombre, sin /, \\ ni caracteres de control.", "/、\\、制御文字を含めず、名前だけを使ってください。"},
    {"A operação precisa ficar dentro do projeto.", "The operation must stay inside the project.",
     "La operación debe quedar dentro del proyecto.", "操作はプロジェクト内にとどめる必要があります。"},
    {"A pasta raiz do projeto é protegida.", "The project's root folder is protected.",
     "La carpeta raíz del proyecto está protegida.", "プロジェクトのルートフォルダーは保護されています。"},
    {" precisa de permissão de arquivos liberada.", " needs the files permission released.",
     " necesita el permiso de archivos liberado.", "にはファイルの権限の許可が必要です。"},
    {"Mover item", "Move item", "Mover elemento", "項目を移動"},
    {"Excluir item", "Delete item", "Eliminar elemento", "項目を削除"},
    {"Criar pasta", "Create folder", "Crear carpeta", "フォルダーを作成"},
    {"Criar arquivo", "Create file", "Crear archivo", "ファイルを作成"},
    {"Não consegui criar a pasta no servidor: ", "Could not create the folder on the server: ",
     "No pude crear la carpeta en el servidor: ", "サーバーにフォルダーを作成できませんでした: "},
    {"Confira a permissão de escrita nesse caminho.", "Check the write permission on that path.",
     "Revisa el permiso de escritura en esa ruta.", "そのパスの書き込み権限を確認してください。"},
    {"Uma pasta não pode ser movida para dentro dela mesma.", "A folder cannot be moved into itself.",
     "Una carpeta no puede moverse dentro de sí misma.", "フォルダーをそれ自身の中へ移動することはできません。"},
    {"O item não existe mais. Recarregue o projeto.", "The item no longer exists. Reload the project.",
     "El elemento ya no existe. Recarga el proyecto.", "この項目はもうありません。プロジェクトを再読み込みしてください。"},
    {"Já existe um item com esse nome no destino.", "An item with that name already exists at the destination.",
     "Ya existe un elemento con ese nombre en el destino.", "移動先に同じ名前の項目がすでにあります。"},
    {"A pasta de destino não existe mais.", "The destination folder no longer exists.",
     "La carpeta de destino ya no existe.", "移動先のフォルダーはもうありません。"},
    {"A operação saiu das pastas permitidas.", "The operation left the allowed folders.",
     "La operación salió de las carpetas permitidas.", "操作が許可されたフォルダーの外に出ました。"},
    {"Já existe um item com esse nome.", "An item with that name already exists.", "Ya existe un elemento con ese nombre.",
     "同じ名前の項目がすでにあります。"},
    {"Fora das pastas permitidas: ", "Outside the allowed folders: ", "Fuera de las carpetas permitidas: ",
     "許可されたフォルダーの外です: "},
    {"Pasta não encontrada: ", "Folder not found: ", "Carpeta no encontrada: ", "フォルダーが見つかりません: "},
    {"Arquivo não encontrado: ", "File not found: ", "Archivo no encontrado: ", "ファイルが見つかりません: "},
    {"Só é seguro remover arquivos, não pastas: ", "Only files are safe to remove, not folders: ",
     "Solo es seguro eliminar archivos, no carpetas: ", "安全に削除できるのはファイルだけで、フォルダーは削除できません: "},
    {"Parei depois de 2000 pastas — a busca era grande demais. Aponte um caminho mais fundo ou um padrão mais estreito.",
     "I stopped after 2000 folders — the search was too large. Point to a deeper path or a narrower pattern.",
     "Me detuve después de 2000 carpetas: la búsqueda era demasiado grande. Indica una ruta más profunda o un patrón más estrecho.",
     "2000フォルダーで止めました。検索が大きすぎます。より深いパスか、より狭いパターンを指定してください。"},
    {"Parei no tempo limite — a busca era grande demais. Aponte um caminho mais fundo ou um padrão mais estreito.",
     "I stopped at the time limit — the search was too large. Point to a deeper path or a narrower pattern.",
     "Me detuve en el tiempo límite: la búsqueda era demasiado grande. Indica una ruta más profunda o un patrón más estrecho.",
     "時間制限で止めました。検索が大きすぎます。より深いパスか、より狭いパターンを指定してください。"},
    {"Parei nos primeiros 200 arquivos; pode haver mais.", "I stopped at the first 200 files; there may be more.",
     "Me detuve en los primeros 200 archivos; puede haber más.", "最初の200ファイルで止めました。ほかにもあるかもしれません。"},
};
RegistroDeTabela registroDaEstrutura(kLinhasDaEstrutura);

} // namespace
} // namespace zerezi::textos
