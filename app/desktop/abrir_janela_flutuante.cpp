#include "app/desktop/abrir_janela_flutuante.hpp"

#include "app/desktop/janelas_flutuantes.hpp"

namespace zerezi {

base::Tarefa<ResultadoJanelaFlutuante> abrirJanelaFlutuante(std::string conversaId) {
  auto abrir = JanelasFlutuantes::instance().abrir(std::move(conversaId));
  co_return co_await std::move(abrir);
}

} // namespace zerezi
