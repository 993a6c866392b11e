#pragma once
// The executors of the hook actions this application runs itself.
#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"

namespace zerezi {

// A desktop notice from the hook's `titulo` and `texto` (the event's kind
// and "Zerezi" when blank).
base::Tarefa<void> executarHookDeNotificacao(HookZerezi hook, EventoZerezi evento);
// The hook's `comando` as a background task of the event's conversation,
// through the permission gate; done once the task started.
base::Tarefa<void> executarHookDeShell(HookZerezi hook, EventoZerezi evento);
// The event posted to the hook's `url` once the network is allowed; a
// redirect is not followed, a status of 400 or more fails with "HTTP <n>".
base::Tarefa<void> executarHookHttp(HookZerezi hook, EventoZerezi evento);

} // namespace zerezi
