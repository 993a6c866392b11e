#pragma once
// How the sync judges and reports a failure.
#include <exception>
#include <string>

namespace zerezi {

// The connection itself failed (socket, TLS, HTTP client, reply head too late).
bool falhaDeRede(const std::exception_ptr& falha);
// The notice for the person when a sync run fails (translated).
std::string textoDaFalhaDeSync(const std::exception_ptr& falha);

} // namespace zerezi
