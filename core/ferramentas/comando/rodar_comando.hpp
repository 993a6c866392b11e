#pragma once
// The rodar_comando tool's body in the catalogue. Start-up calls this once;
// the terminal, the background tasks and the permission gate are reached
// through their own state objects.

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

void registrarFerramentaDeComando();

// Whether the call's command runs as a background task rather than in the
// conversation's terminal (a confirmed disk scan, long work).
bool comandoVaiParaTarefa(const nlohmann::ordered_json& argumentos);

} // namespace zerezi
