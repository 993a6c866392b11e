#pragma once
// Opening a chat suggestion as a conversation.
#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

struct SugestaoDeChat;

class AberturaDeSugestoes : public FamiliaDoEstado<AberturaDeSugestoes> {
public:
  // A new conversation (never a reused empty one) titled by the suggestion,
  // in its project; the suggestion is dismissed.
  base::Tarefa<Conversation> abrirSugestaoDeChat(SugestaoDeChat sugestao);
};

// The family inside the one state, for callers that include only this header.
AberturaDeSugestoes& aberturaDeSugestoes(AppState& estado);
const AberturaDeSugestoes& aberturaDeSugestoes(const AppState& estado);

} // namespace zerezi
