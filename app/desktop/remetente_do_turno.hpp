#pragma once
// Who a chat turn's answer notice seems to come from: filled at start-up
// with the answering model's sender (its screens know the brands).
#include <functional>
#include <string>

#include "app/desktop/avatar_do_aviso.hpp"

namespace zerezi {

class ProviderProfile;

// Empty: the notice goes with the default sender. `provedor` may be null.
std::function<RemetenteDoAviso(const std::string& modelo, const ProviderProfile* provedor)>& remetenteDoAvisoDoTurno();

} // namespace zerezi
