#pragma once
// Task-end notices on the desktop open the "Tarefas" page of the
// conversation they name: their ids tell them from the other notices.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zerezi {

// The id for the notice of a task of this conversation ("" for none); one
// conversation's newer notice replaces its older one.
std::int64_t idDoAvisoDaTarefa(const std::string& conversaId);
// The conversation a tapped notice names (possibly ""), or none when the id
// is not of a task notice raised by this process.
std::optional<std::string> conversaDoAvisoDaTarefa(std::int64_t id);

// Opens the "Tarefas" page; the screens install it at start-up. Without a
// conversation (or with an empty one) it shows every conversation's work.
std::function<void(std::optional<std::string> conversaId)>& abrirPaginaDeTarefas();

} // namespace zerezi
