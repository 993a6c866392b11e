#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Usando", "Using", "Usando", "使用中"},
    {"ferramenta", "tool", "herramienta", "ツール"},
    {"ferramentas", "tools", "herramientas", "ツール"},
    {"falha", "failure", "fallo", "件の失敗"},
    {"falhas", "failures", "fallos", "件の失敗"},
    {"Editou 1 arquivo", "Edited 1 file", "Editó 1 archivo", "1 個のファイルを編集"},
    {"Editou", "Edited", "Editó", "編集:"},
    {"arquivos", "files", "archivos", "個のファイル"},
    {"Recolher arquivos", "Collapse files", "Contraer archivos", "ファイルを折りたたむ"},
    {"Mostrar mais", "Show", "Mostrar", "さらに表示:"},
    {"Revisar", "Review", "Revisar", "レビュー"},
    {"Recolher", "Collapse", "Contraer", "折りたたむ"},
    {"Área temporária do Zerezi", "Zerezi temporary area", "Área temporal de Zerezi", "Zerezi の一時領域"},
    {"Projeto", "Project", "Proyecto", "プロジェクト"},
    {"Analisando", "Analysing", "Analizando", "分析中"},
    {"Executando", "Running", "Ejecutando", "実行中"},
    {"Verificando", "Verifying", "Verificando", "確認中"},
    {"Concluída", "Done", "Completada", "完了"},
    {"Desfeita", "Undone", "Deshecha", "取り消し済み"},
    {"Interrompida", "Interrupted", "Interrumpida", "中断"},
    {"Aguardando continuação", "Waiting to continue", "Esperando para continuar", "続行待ち"},
    {"Transferida", "Handed over", "Transferida", "引き継ぎ済み"},
    {"Tarefa", "Task", "Tarea", "タスク"},
    {"pendência", "pending item", "pendiente", "件の未完了"},
    {"pendências", "pending items", "pendientes", "件の未完了"},
    {"Critérios", "Criteria", "Criterios", "基準"},
    {"Pendências", "Pending items", "Pendientes", "未完了"},
    {"Evidências", "Evidence", "Evidencias", "根拠"},
    {"Trocas de motor", "Engine switches", "Cambios de motor", "エンジンの切り替え"},
    {"Ponto de retomada", "Resume point", "Punto de reanudación", "再開ポイント"},
    {"Diário", "Journal", "Diario", "記録"},
    {"Checkpoint", "Checkpoint", "Checkpoint", "チェックポイント"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
