#pragma once
// How much of the context window a conversation uses, the compaction of
// long conversations with their summaries, and model-written titles.
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class UsoDoContexto : public FamiliaDoEstado<UsoDoContexto> {
public:
  // Compacts a long open conversation before its context is built; answers
  // the rows the turn goes on with.
  base::Tarefa<std::vector<Message>> _compactarAntesDoTurno(Conversation conversa, std::vector<Message> guardadas);
  // The background work of a finished answer (title, summary); never waited for.
  void _trabalhosAposResposta(const Conversation& conversa, const Message& resposta);
};

} // namespace zerezi
