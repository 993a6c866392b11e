#pragma once
// The media library of conversations and their files on the account's cloud.
#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class MidiasDaBiblioteca : public FamiliaDoEstado<MidiasDaBiblioteca> {
public:
};

} // namespace zerezi
