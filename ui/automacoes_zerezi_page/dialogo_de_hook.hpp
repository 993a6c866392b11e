#pragma once
// The "Novo hook" dialog: an id, an action with its one setting, and the
// events that fire it.
#include <optional>

#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"

namespace zerezi {

// Named "dialogo-de-hook". The new hook, switched off, or none when the
// person cancelled.
base::Tarefa<std::optional<HookZerezi>> pedirNovoHook();

} // namespace zerezi
