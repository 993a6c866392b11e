#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasRemotas[] = {
    {"Limite de tarefas do host SSH atingido. Aguarde uma tarefa terminar.", "The SSH host's task limit was reached. Wait for a task to finish.", "Se alcanzó el límite de tareas del host SSH. Espera a que termine una tarea.", "SSH ホストのタスク上限に達しました。タスクが終わるまでお待ちください。"},
    {"CPU, memória, processos filhos e encerramento são impostos pelo cgroup da tarefa.", "CPU, memory, child processes and shutdown are enforced by the task's cgroup.", "La CPU, la memoria, los procesos hijos y la finalización los impone el cgroup de la tarea.", "CPU、メモリ、子プロセス、終了はタスクの cgroup によって強制されます。"},
    {"A sessão systemd do usuário não está disponível; o Zerezi acompanha a tarefa sem prometer uma cerca nativa.", "The user's systemd session is not available; Zerezi watches the task without promising a native fence.", "La sesión systemd del usuario no está disponible; Zerezi sigue la tarea sin prometer una barrera nativa.", "ユーザーの systemd セッションは利用できません。Zerezi はネイティブな制限を約束せずにタスクを監視します。"},
};
RegistroDeTabela registroRemotas(kLinhasRemotas);
} // namespace
} // namespace zerezi::textos
