#pragma once
// The sender of a chat-turn notice: the brand of the model that answered,
// its colour, its glyph and, when the local AI knows one, its logo.
#include <string>

#include "app/desktop/avatar_do_aviso.hpp"

namespace zerezi {

class ProviderProfile;

// `provedor` may be null.
RemetenteDoAviso remetenteIaDoAviso(const std::string& modelo, const ProviderProfile* provedor);

namespace remetente_ia_aviso {
// Whether the model or provider is Z.ai's (checked on names and the base
// address's host).
bool ehZai(const std::string& modelo, const ProviderProfile* provedor);
} // namespace remetente_ia_aviso

} // namespace zerezi
