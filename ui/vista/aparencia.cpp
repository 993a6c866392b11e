#include "ui/vista/aparencia.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
namespace zerezi {

_Aparencia _Aparencia::de(const AppState& s) {
  _Aparencia a;
  a.tema = modosDaConversa(s).themeMode;
  a.escalaDoTexto = nucleo(s).store.fontScale();
  a.boasVindasFeitas = !provedoresEMotores(s).providers.empty() || nucleo(s).store.pulaBoasVindas();
  return a;
}

_Aparencia _Aparencia::daJanela(ModoDoTema tema, double escala) {
  _Aparencia a;
  a.tema = tema;
  a.escalaDoTexto = std::isfinite(escala) ? std::clamp(escala, 0.5, 3.0) : 1.0;
  a.boasVindasFeitas = true;
  return a;
}

std::size_t HashDaAparencia::operator()(const _Aparencia& a) const noexcept {
  std::size_t h = std::hash<int>()(static_cast<int>(a.tema));
  h = h * 31 + std::hash<double>()(a.escalaDoTexto);
  h = h * 31 + std::hash<bool>()(a.boasVindasFeitas);
  return h;
}

} // namespace zerezi
