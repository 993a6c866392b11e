#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Nova tarefa em paralelo", "New parallel task", "Nueva tarea en paralelo", "新しい並列タスク"},
    {"Nome da tarefa", "Task name", "Nombre de la tarea", "タスク名"},
    {"O que o agente deve fazer", "What the agent should do", "Qué debe hacer el agente", "エージェントにさせること"},
    {"Nenhuma tarefa em paralelo.", "No parallel tasks.", "Ninguna tarea en paralelo.", "並列タスクはありません。"},
    {"Esperando vaga", "Waiting for a slot", "Esperando un lugar", "空き待ち"},
    {"Espera estimada", "Estimated wait", "Espera estimada", "推定待ち時間"},
    {"Sem previsão ainda", "No estimate yet", "Sin estimación aún", "まだ見積もりなし"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
