#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"O app não conseguiu ler este arquivo", "The app couldn't read this file", "La app no pudo leer este archivo", "アプリはこのファイルを読み取れませんでした"},
    {"A IA não enxerga o conteúdo dele — só o nome do arquivo.", "The AI doesn't see its content — only the file's name.", "La IA no ve su contenido — solo el nombre del archivo.", "AIには内容が見えません — ファイル名だけです。"},
    {"É este o texto que a IA recebeu deste arquivo.", "This is the text the AI received from this file.", "Este es el texto que la IA recibió de este archivo.", "これがこのファイルからAIが受け取ったテキストです。"},
    {"Abrir fora do app", "Open outside the app", "Abrir fuera de la app", "アプリの外で開く"},
    {"Nenhum cofre conectado", "No vault connected", "Ningún almacén conectado", "接続された保管庫はありません"},
    {"Não consegui usar essa pasta.", "I couldn't use that folder.", "No pude usar esa carpeta.", "そのフォルダーを使えませんでした。"},
    {"notas encontradas.", "notes found.", "notas encontradas.", "件のノートが見つかりました。"},
    {"notas encontradas. Esta pasta não tem a configuração do Obsidian (.obsidian) — confira se escolheu a pasta do cofre.", "notes found. This folder has no Obsidian settings (.obsidian) — check that you chose the vault's folder.", "notas encontradas. Esta carpeta no tiene la configuración de Obsidian (.obsidian) — compruebe que eligió la carpeta del almacén.", "件のノートが見つかりました。このフォルダーにはObsidianの設定(.obsidian)がありません — 保管庫のフォルダーを選んだか確認してください。"},
    {"Não consegui ler a pasta. Escolha de novo.", "I couldn't read the folder. Choose again.", "No pude leer la carpeta. Elija de nuevo.", "フォルダーを読み取れませんでした。もう一度選んでください。"},
    {"Escolher pasta do cofre", "Choose vault folder", "Elegir carpeta del almacén", "保管庫のフォルダーを選ぶ"},
    {"Usar esta pasta", "Use this folder", "Usar esta carpeta", "このフォルダーを使う"},
    {"Opcional. Escolha a pasta do seu cofre e a conversa passa a buscar, ler e anotar nas suas notas. Elas continuam neste aparelho; gravar sempre pede a sua aprovação.", "Optional. Choose your vault's folder and the conversation can search, read and write in your notes. They stay on this device; writing always asks for your approval.", "Opcional. Elija la carpeta de su almacén y la conversación podrá buscar, leer y anotar en sus notas. Siguen en este dispositivo; escribir siempre pide su aprobación.", "任意。保管庫のフォルダーを選ぶと、会話でノートを検索・閲覧・追記できます。ノートはこの端末に残り、書き込みには毎回承認が必要です。"},
    {"Trocar pasta", "Change folder", "Cambiar carpeta", "フォルダーを変更"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
