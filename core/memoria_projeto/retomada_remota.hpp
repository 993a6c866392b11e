#pragma once
// An answer completed elsewhere meets the local record of the same run,
// which this computer saw cut off.
#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class Message;

namespace retomada_duravel {

inline constexpr const char* kPendenciaSemComprovante =
    "A conclusão remota chegou sem comprovante verificável do mesmo handoff. Confira o destino antes de retomar.";

// When `local` was interrupted and `nova` (the server copy that replaces it)
// is a completed assistant answer with text: with a valid proof of the same
// hand-off (naming `local` as its origin, with a hand-off id) `nova` keeps
// its own record; otherwise `nova` takes the local record, still interrupted
// and with a blocked proof, and becomes "blocked" ("handoff_sem_comprovante").
void reconciliarConclusaoRemota(Message& nova, const Message& local);

// A task run's completion proof that may be trusted.
bool comprovanteValido(const nlohmann::ordered_json& execucao);

} // namespace retomada_duravel
} // namespace zerezi
