#pragma once
// The executors of the hook actions this application runs itself. Each run's
// outcome goes to the local log, however it ends.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"

namespace zerezi {

// A desktop notice from the hook's `titulo` and `texto` (the event's kind
// and "Zerezi" when blank); fails when this process has no notice service.
base::Tarefa<void> executarHookDeNotificacao(HookZerezi hook, EventoZerezi evento);
// Where a shell hook's command runs: the folder of the event's
// conversation's project (on its host for an SSH one).
struct PastaDoHook {
  std::string pasta;
  bool remoto = false;
};
// The conversation's project's folder; none for a conversation without one.
using PastaDaConversa = std::function<base::Tarefa<std::optional<PastaDoHook>>(std::string conversaId)>;

// The hook's `comando`, as written, as a background task of the event's
// conversation, through the command gate, in the folder `pastaDaConversa`
// gives (the home folder without one); its result is the command's. While
// the hook's previous task still runs, another event fails instead of
// starting a second one.
base::Tarefa<void> executarHookDeShell(HookZerezi hook, EventoZerezi evento, PastaDaConversa pastaDaConversa = {});
// The event (its texts with secrets redacted) posted to the hook's `url`
// once the network is allowed: https only, no credentials in the address,
// no redirect followed (a status of 300 or more fails with "HTTP <n>"), and
// the request ended at the bus's limit for the hook.
base::Tarefa<void> executarHookHttp(HookZerezi hook, EventoZerezi evento);

// For both: a permission that would have to be asked is not asked within
// the event's wait, which would hold the turn. That run fails at once as
// waiting, the question is put apart from the turn, and the hook runs once
// the person says yes; further events of that hook are skipped meanwhile.
// Every outcome also goes to HistoricoDosHooks.

} // namespace zerezi
