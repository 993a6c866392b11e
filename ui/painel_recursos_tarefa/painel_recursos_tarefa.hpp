#pragma once
// Live resources of background work: the tasks running on this computer
// beside the whole computer, this computer as an executor, and the tasks of
// the paired computer that shares the project folder.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The tasks running on this computer (of one mission's conversation, or all
// for an empty id).
GtkWidget* painelRecursosTarefa(std::string conversaId = {});
// This computer measured every 10 s while shown.
GtkWidget* recursosDoExecutorLocal();
// The paired computer's tasks, from the snapshot `buscar` fetches (none when
// it could not be reached).
using BuscarRecursosPareados = std::function<base::Tarefa<std::optional<nlohmann::ordered_json>>()>;
GtkWidget* painelRecursosPareados(BuscarRecursosPareados buscar);

} // namespace zerezi
