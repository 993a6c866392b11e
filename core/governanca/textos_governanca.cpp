#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Terminal deste computador", "This computer's terminal", "Terminal de este equipo", "このコンピューターのターミナル"},
    {"Terminal por SSH", "Terminal over SSH", "Terminal por SSH", "SSH 経由のターミナル"},
    {"Rede externa em tarefas", "External network in tasks", "Red externa en tareas", "タスクでの外部ネットワーク"},
    {"Navegador integrado", "Built-in browser", "Navegador integrado", "内蔵ブラウザー"},
    {"Navegador e programas externos", "Browser and external programs", "Navegador y programas externos", "ブラウザーと外部プログラム"},
    {"Controle do computador e celular", "Control of the computer and phone", "Control del equipo y del móvil", "コンピューターとスマートフォンの操作"},
    {"Controle remoto pelo celular", "Remote control from the phone", "Control remoto desde el móvil", "スマートフォンからのリモート操作"},
    {"Ferramentas MCP", "MCP tools", "Herramientas MCP", "MCP ツール"},
    {"Agentes em segundo plano", "Background agents", "Agentes en segundo plano", "バックグラウンドのエージェント"},
    {"Notas do Obsidian", "Obsidian notes", "Notas de Obsidian", "Obsidian のノート"},
    {"Mensagens (WhatsApp e outros)", "Messages (WhatsApp and others)", "Mensajes (WhatsApp y otros)", "メッセージ (WhatsApp など)"},
    {"Confirme esta ação sensível", "Confirm this sensitive action", "Confirma esta acción sensible", "この重要な操作を確認してください"},
    {"Liberar rede nesta tarefa", "Allow network in this task", "Permitir la red en esta tarea", "このタスクでネットワークを許可"},
    {"A IA quer executar isto", "The AI wants to run this", "La IA quiere ejecutar esto", "AI がこれを実行しようとしています"},
    {"Esta confirmação vale uma única vez. Confira o alvo e o efeito antes de executar.", "This confirmation is valid only once. Check the target and the effect before running.", "Esta confirmación vale una sola vez. Revisa el destino y el efecto antes de ejecutar.", "この確認は一度だけ有効です。実行する前に対象と影響を確認してください。"},
    {"A liberação vale somente para este destino durante esta tarefa.", "The permission applies only to this destination during this task.", "El permiso vale solo para este destino durante esta tarea.", "この許可はこのタスクの間、この接続先にだけ有効です。"},
    {"Leia antes de aceitar. Não há desfazer.", "Read before accepting. There is no undo.", "Lee antes de aceptar. No se puede deshacer.", "承認する前によく読んでください。元に戻せません。"},
    {"Recusar", "Refuse", "Rechazar", "拒否する"},
    {"Sempre este comando", "Always this command", "Siempre este comando", "このコマンドは常に許可"},
    {"Executar uma vez", "Run once", "Ejecutar una vez", "一度だけ実行"},
    {"Negar", "Deny", "Denegar", "拒否"},
    {"Permitir", "Allow", "Permitir", "許可"},
    {"Pergunta do agente", "Question from the agent", "Pregunta del agente", "エージェントからの質問"},
    {"Agora não", "Not now", "Ahora no", "今はしない"},
    {"Responder", "Answer", "Responder", "回答する"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
