#pragma once
// Opening a chat suggestion as a conversation.
#include "app/estado/familia.hpp"

namespace zerezi {

class AberturaDeSugestoes : public FamiliaDoEstado<AberturaDeSugestoes> {
public:
};

} // namespace zerezi
