#include "ia_local/ponte/ponte_proxy.hpp"

namespace zerezi {

struct ServidorDeBolso::Interno {};
ServidorDeBolso::ServidorDeBolso(PonteDoCelular& ponte) : ponte_(ponte), d_(std::make_unique<Interno>()) {}
ServidorDeBolso::~ServidorDeBolso() = default;
base::Tarefa<void> ServidorDeBolso::ligar() { co_return; }
void ServidorDeBolso::desligar() {}
std::optional<int> ServidorDeBolso::porta() const { return std::nullopt; }

} // namespace zerezi
