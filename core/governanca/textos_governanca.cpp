#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"O agente pede permissão para continuar.", "The agent asks for permission to continue.", "El agente pide permiso para continuar.", "エージェントが続行の許可を求めています。"},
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
    {"Negar", "Deny", "Denegar", "拒否"},
    {"Permitir", "Allow", "Permitir", "許可"},
    {"Permitir sempre", "Always allow", "Permitir siempre", "常に許可"},
    {"Permitir uma vez", "Allow once", "Permitir una vez", "今回のみ許可"},
    {"Pergunta do agente", "Question from the agent", "Pregunta del agente", "エージェントからの質問"},
    {"Agora não", "Not now", "Ahora no", "今はしない"},
    {"Responder", "Answer", "Responder", "回答する"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
