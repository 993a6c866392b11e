#pragma once
// The executors of the hook actions this application runs itself. Each run's
// outcome goes to the local log, however it ends.
#include <string>

#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"

namespace zerezi {

// A desktop notice from the hook's `titulo` and `texto` (the event's kind
// and "Zerezi" when blank); fails when this process has no notice service.
base::Tarefa<void> executarHookDeNotificacao(HookZerezi hook, EventoZerezi evento);
// The hook's `comando`, as written, as a background task of the event's
// conversation, through the command gate; done once the task started. While
// the hook's previous task still runs, another event fails instead of
// starting a second one.
base::Tarefa<void> executarHookDeShell(HookZerezi hook, EventoZerezi evento);
// The event (its texts with secrets redacted) posted to the hook's `url`
// once the network is allowed: https only, no credentials in the address,
// no redirect followed (a status of 300 or more fails with "HTTP <n>"), and
// the request ended at the bus's limit for the hook.
base::Tarefa<void> executarHookHttp(HookZerezi hook, EventoZerezi evento);

} // namespace zerezi
