// What the desktop and the other windows ask of the companions.
#include "dazudirs/dazudirs_estado.hpp"

namespace zerezi {

namespace {
std::function<void(std::string)>& abridor() {
  static std::function<void(std::string)> f;
  return f;
}
} // namespace

void IntegracoesDasDazudirs::registrar(std::function<void(std::string)> abrirDazudir) {
  abridor() = std::move(abrirDazudir);
}

bool IntegracoesDasDazudirs::abrir(const std::string& dazudirId) {
  if (!abridor()) return false;
  abridor()(dazudirId);
  return true;
}

} // namespace zerezi
