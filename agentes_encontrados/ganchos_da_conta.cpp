#include "agentes_encontrados/ganchos_da_conta.hpp"

#include <utility>

namespace zerezi::agentes_encontrados {

Ganchos& ganchos() {
  static Ganchos g;
  return g;
}

void usar(Ganchos g) { ganchos() = std::move(g); }

std::string contaDasConversas() { return ganchos().contaDasConversas ? ganchos().contaDasConversas() : std::string(); }

std::optional<std::string> idDaConta() { return ganchos().idDaConta ? ganchos().idDaConta() : std::nullopt; }

std::string chaveDaConta() { return ganchos().chaveDaConta ? ganchos().chaveDaConta() : std::string(); }

} // namespace zerezi::agentes_encontrados
