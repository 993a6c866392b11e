#pragma once
// The application's own record of the tools a reply ran, handed to the model
// beside its recent replies so their text cannot claim what did not happen.
#include <set>
#include <string>
#include <vector>

namespace zerezi {

class AcaoDaIa;
class Message;

// An internal block of kind "acoes_do_turno" listing the last 30 actions in
// order; the empty text for no actions.
std::string registroDeAcoes(const std::vector<AcaoDaIa>& acoes);

// The ids of the 6 most recent assistant replies that ran tools.
std::set<std::string> respostasQueLevamRegistro(const std::vector<Message>& mensagens);

} // namespace zerezi
