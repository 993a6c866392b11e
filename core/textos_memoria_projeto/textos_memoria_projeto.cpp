#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"

namespace zerezi {

std::string textoMemoriaProjeto(const std::string& texto) { return texto; }

} // namespace zerezi
