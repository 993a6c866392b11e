#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Tarefa longa pausada", "Long task paused", "Tarea larga en pausa", "長時間タスクが一時停止しました"},
    {"Tarefa longa concluída", "Long task finished", "Tarea larga terminada", "長時間タスクが完了しました"},
    {"Tarefa longa chegou ao limite", "Long task reached its limit", "La tarea larga llegó a su límite",
     "長時間タスクが上限に達しました"},
    {"Toque para revisar e decidir se continua.", "Tap to review and decide whether it goes on.",
     "Toca para revisar y decidir si continúa.", "タップして確認し、続けるかどうか決めてください。"},
    {"Tarefa longa interrompida", "Long task stopped", "Tarea larga interrumpida", "長時間タスクが中断されました"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
