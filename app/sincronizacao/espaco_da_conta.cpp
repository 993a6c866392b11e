#include "app/sincronizacao/espaco_da_conta.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

struct EspacoDaConta::Internos {};

EspacoDaConta::EspacoDaConta() : internos_(std::make_unique<Internos>()) {}
EspacoDaConta::~EspacoDaConta() = default;

base::Tarefa<void> EspacoDaConta::sincronizarEspaco() { co_return; }
base::Tarefa<void> EspacoDaConta::_sincronizarEspacoUmaVez() { co_return; }
base::Tarefa<std::vector<Conversation>> EspacoDaConta::conversasParaSincronizarEspaco() { co_return {}; }

} // namespace zerezi
