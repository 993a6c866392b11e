#pragma once
// How two local copies of one conversation become one: who stays, how the
// histories join and how two first prompts compare. Pure functions.
#include <string>
#include <vector>

#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

struct QuemFica {
  Conversation fica;
  Conversation sai;
};

// The one without a server id stays when only one has it; otherwise the
// older one, `a` on a tie.
QuemFica quemFica(const Conversation& a, const Conversation& b);
// Exactly one of the two is a companion conversation from the old companion.
bool ehResiduoDeDazudirAntiga(const Conversation& a, const Conversation& b);
// Both histories under `idDaMantida`, oldest first. A message of the shorter
// list that is a copy of one of the longer (same role and text, or the same
// id with that text) is left out; each message of the longer list stands for
// at most one copy, so a prompt repeated on purpose stays repeated.
std::vector<Message> juntarHistoricos(const std::string& idDaMantida, const std::vector<Message>& daQueSai,
                                      const std::vector<Message>& daQueFica);
// The text of the first person message that has text, or empty.
std::string primeiraFalaDaPessoa(const std::vector<Message>& mensagens);
// Spacing collapsed, trimmed, lower case, at most 400 UTF-16 units.
std::string falaComparavel(const std::string& texto);
std::string resumoDaJuncao(const std::string& caminho, const std::string& criterio, int pares);

} // namespace zerezi
