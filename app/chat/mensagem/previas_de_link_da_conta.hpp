#pragma once
// Link previews asked of the account service on the application's behalf.
#include <chrono>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/previa/previa_de_link.hpp"

namespace zerezi {

class AppState;

inline constexpr std::chrono::milliseconds kLimiteDaPrevia{8000};

// One preview from the service at `base` with `chave`; none on any failure
// (status, time-out, network, unreadable reply) and for addresses that may
// not leave the machine.
base::Tarefa<std::optional<PreviaDeLink>> buscarPreviaNoServico(std::string base, std::string chave, std::string url,
                                                                 std::chrono::milliseconds limite = kLimiteDaPrevia);

// Through the home provider, else the account's; none without either or a key.
base::Tarefa<std::optional<PreviaDeLink>> buscarPreviaDaConta(AppState& estado, std::string url);

// The process's cache, fetching through the account of AppState::instance().
PreviasDeLink& previasDeLinkDaConta();

} // namespace zerezi
