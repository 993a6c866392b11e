#include "app/bandeja/bandeja_do_estado.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

base::Tarefa<void> BandejaDoEstado::atualizarBandeja(bool) { co_return; }

} // namespace zerezi
