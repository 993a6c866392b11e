#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Testar no navegador", "Test in the browser", "Probar en el navegador", "ブラウザーでテスト"},
    {"Arquivo não está disponível neste aparelho.", "The file is not available on this device.",
     "El archivo no está disponible en este dispositivo.", "このデバイスではファイルを利用できません。"},
    {"Não consegui abrir o arquivo.", "I couldn't open the file.", "No pude abrir el archivo.",
     "ファイルを開けませんでした。"},
    {"Pasta não encontrada", "Folder not found", "Carpeta no encontrada", "フォルダーが見つかりません"},
    {"Não consegui abrir a pasta", "I couldn't open the folder", "No pude abrir la carpeta", "フォルダーを開けませんでした"},
    {"Arquivos do projeto", "Project files", "Archivos del proyecto", "プロジェクトのファイル"},
    {"Abrir pasta", "Open folder", "Abrir carpeta", "フォルダーを開く"},
    {"Desfazer alterações deste turno?", "Undo this turn's changes?", "¿Deshacer los cambios de este turno?",
     "このターンの変更を元に戻しますか?"},
    {"Desfazer alterações deste turno", "Undo this turn's changes", "Deshacer los cambios de este turno",
     "このターンの変更を元に戻す"},
    {"Cancelar a retomada?", "Cancel the resume?", "¿Cancelar la reanudación?", "再開をキャンセルしますか?"},
    {"Cancelar a retomada não desfaz nenhum arquivo.", "Cancelling the resume undoes no file.",
     "Cancelar la reanudación no deshace ningún archivo.", "再開をキャンセルしてもファイルは元に戻りません。"},
    {"O diário e os checkpoints continuam salvos para revisão, mas a tarefa não será continuada automaticamente.",
     "The diary and the checkpoints stay saved for review, but the task will not be continued automatically.",
     "El diario y los checkpoints siguen guardados para revisión, pero la tarea no continuará automáticamente.",
     "記録とチェックポイントはレビュー用に保存されたままですが、タスクは自動では続行されません。"},
    {"Cancelar retomada", "Cancel resume", "Cancelar reanudación", "再開をキャンセル"},
    {"Abrir área isolada", "Open isolated area", "Abrir área aislada", "隔離領域を開く"},
    {"Continuar com segurança", "Continue safely", "Continuar con seguridad", "安全に続行"},
    {"Revisar diário", "Review diary", "Revisar diario", "記録を確認"},
    {"Abrir tarefas", "Open tasks", "Abrir tareas", "タスクを開く"},
    {"Diário da execução", "Run diary", "Diario de la ejecución", "実行の記録"},
    {"linhas recebidas", "lines received", "líneas recibidas", "行を受信"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
