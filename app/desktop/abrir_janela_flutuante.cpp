#include "app/desktop/abrir_janela_flutuante.hpp"

namespace zerezi {

base::Tarefa<ResultadoJanelaFlutuante> abrirJanelaFlutuante(std::string) { co_return ResultadoJanelaFlutuante::indisponivel; }

} // namespace zerezi
