#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Agora", "Now", "Ahora", "現在"},
    {"Tarefa longa", "Long task", "Tarea larga", "長期タスク"},
    {"Em paralelo", "In parallel", "En paralelo", "並行"},
    {"Nada rodando agora. Quando a IA rodar algo demorado ou delegar uma frente a outro trabalhador, acompanhe por "
     "aqui.",
     "Nothing running now. When the AI runs something long or delegates a front to another worker, follow it here.",
     "Nada en ejecución ahora. Cuando la IA ejecute algo largo o delegue un frente a otro trabajador, síguelo aquí.",
     "現在実行中のものはありません。AI "
     "が時間のかかる処理を実行したり、別のワーカーに作業を委任したりすると、ここで確認できます。"},
    {"Nenhuma tarefa longa em andamento.", "No long task in progress.", "Ninguna tarea larga en curso.",
     "進行中の長期タスクはありません。"},
    {"Nada por aqui ainda.", "Nothing here yet.", "Nada por aquí todavía.", "まだ何もありません。"},
    {"Limpar terminadas", "Clear finished", "Limpiar terminadas", "終了したものを消去"},
    {"Não foi possível orientar este trabalhador.", "Could not guide this worker.",
     "No se pudo orientar a este trabajador.", "このワーカーに指示を送れませんでした。"},
    {"falhou", "failed", "falló", "失敗"},
    {"rodando", "running", "en ejecución", "実行中"},
    {"pausada", "paused", "en pausa", "一時停止"},
    {"concluída", "done", "completada", "完了"},
    {"Orientar trabalhador", "Guide worker", "Orientar trabajador", "ワーカーに指示"},
    {"Eventos recentes", "Recent events", "Eventos recientes", "最近のイベント"},
    {"Saída", "Output", "Salida", "出力"},
    {"Tokens usados", "Tokens used", "Tokens usados", "使用トークン"},
    {"Retomar", "Resume", "Reanudar", "再開"},
    {"Ver saída", "Show output", "Ver salida", "出力を表示"},
    {"Esconder saída", "Hide output", "Ocultar salida", "出力を隠す"},
    {"Corrija o rumo ou acrescente uma instrução…", "Correct the course or add an instruction…",
     "Corrige el rumbo o añade una instrucción…", "方向を修正するか、指示を追加…"},
    {"Enviar orientação", "Send guidance", "Enviar orientación", "指示を送信"},
    {"Oriente este agente…", "Guide this agent…", "Orienta a este agente…", "このエージェントに指示…"},
    {"Último checkpoint", "Last checkpoint", "Último checkpoint", "最後のチェックポイント"},
    {"evento", "event", "evento", "件のイベント"},
    {"eventos", "events", "eventos", "件のイベント"},
    {"Orientação", "Guidance", "Orientación", "指示"},
    {"Agente", "Agent", "Agente", "エージェント"},
    {"Diário do agente", "Agent log", "Diario del agente", "エージェントの記録"},
    {"Agente auxiliar", "Helper agent", "Agente auxiliar", "補助エージェント"},
    {"O agente está preparando o primeiro retorno.", "The agent is preparing its first reply.",
     "El agente está preparando su primera respuesta.", "エージェントが最初の返答を準備しています。"},
    {"Síntese da equipe", "Team summary", "Síntesis del equipo", "チームのまとめ"},
    {"Mensagens da equipe", "Team messages", "Mensajes del equipo", "チームのメッセージ"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
