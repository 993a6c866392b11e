#pragma once
// An answer completed elsewhere meets the local record of the same run,
// which this computer saw cut off.
#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class Message;

namespace retomada_duravel {

inline constexpr const char* kPendenciaSemComprovante =
    "A conclusão remota chegou sem comprovante verificável do mesmo handoff. Confira o destino antes de retomar.";

// When `local` was interrupted and `nova` (built from the server copy) is a
// completed assistant answer with text: with a valid proof of the same
// hand-off the record becomes "transferida" on `nova`; otherwise it stays
// interrupted and `nova` becomes "blocked" ("handoff_sem_comprovante").
void reconciliarConclusaoRemota(Message& nova, const Message& local);

// A task run's completion proof that may be trusted.
bool comprovanteValido(const nlohmann::ordered_json& execucao);

} // namespace retomada_duravel
} // namespace zerezi
