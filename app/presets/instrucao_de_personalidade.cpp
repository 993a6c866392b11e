#include "app/presets/tom_personalidade.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

std::string instrucaoDePersonalidade(const Store& store) {
  return promptDaPersonalidade(tomPersonalidadeDe(store.personalidade()), store.personalidadePersonalizada());
}

} // namespace zerezi
