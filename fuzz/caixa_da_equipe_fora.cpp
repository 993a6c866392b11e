// The team's conversations, which the inbox's records unit names only where
// it joins them into the unified list: the events' target reads no team
// conversation, and the team's unit would bring its service client.
#include <cstdlib>

#include "equipe/caixa_da_equipe.hpp"

namespace zerezi {

std::string ConversaDaCaixa::nome() const { std::abort(); }
std::int64_t ConversaDaCaixa::naoLidas() const { std::abort(); }
std::int64_t ConversaDaCaixa::atividade() const { std::abort(); }
bool ConversaDaCaixa::fixada() const { std::abort(); }

} // namespace zerezi
