#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
// The words every mission screen shares.
constexpr Traducao kLinhas[] = {
    {"Missão de Código", "Coding mission", "Misión de código", "コーディングミッション"},
    {"gasto · sem teto de orçamento", "spent · no budget ceiling", "gastado · sin tope de presupuesto",
     "使用済み · 予算上限なし"},
    {"Estado", "State", "Estado", "状態"},
    {"Executor", "Executor", "Ejecutor", "実行環境"},
    {"Ciclo", "Cycle", "Ciclo", "サイクル"},
    {"Custo", "Cost", "Costo", "コスト"},
    {"Tarefa", "Task", "Tarea", "タスク"},
    {"Resumo copiado", "Summary copied", "Resumen copiado", "概要をコピーしました"},
    {"Copiar resumo", "Copy summary", "Copiar resumen", "概要をコピー"},
    {"Aguardando tarefa", "Waiting for a task", "Esperando una tarea", "タスク待ち"},
    {"Aguardando rede", "Waiting for the network", "Esperando la red", "ネットワーク待ち"},
    {"Aguardando SSH", "Waiting for SSH", "Esperando SSH", "SSH 待ち"},
    {"Aguardando continuação", "Waiting to continue", "Esperando continuación", "続行待ち"},
    {"Pausadas", "Paused", "En pausa", "一時停止中"},
    {"Concluídas", "Done", "Terminadas", "完了"},
    {"Abrir conversa", "Open conversation", "Abrir conversación", "会話を開く"},
    {"Parar missão", "Stop mission", "Detener misión", "ミッションを停止"},
    {"Checkpoint salvo", "Checkpoint saved", "Checkpoint guardado", "チェックポイント保存済み"},
    {"Iniciado", "Started", "Iniciado", "開始"},
    {"Linha do tempo", "Timeline", "Línea de tiempo", "タイムライン"},
    {"missões", "missions", "misiones", "件のミッション"},
    {"em execução", "running", "en ejecución", "件が実行中"},
    {"Um processo pausado desta missão não voltou a rodar; a missão continua pausada.",
     "A paused process of this mission did not start again; the mission stays paused.",
     "Un proceso en pausa de esta misión no volvió a ejecutarse; la misión sigue en pausa.",
     "このミッションの一時停止中のプロセスが再開しませんでした。ミッションは一時停止のままです。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
