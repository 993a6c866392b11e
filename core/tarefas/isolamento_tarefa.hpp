#pragma once
// The limits a background task's own systemd unit runs under.
namespace zerezi::isolamento_tarefa {

// TasksMax of a task's unit: the processes allowed per task, clamped to
// 1…256, sixteen threads each, clamped to 64…4096.
int limiteThreadsSystemd(int processosPorTarefa);

} // namespace zerezi::isolamento_tarefa
