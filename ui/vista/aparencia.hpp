#pragma once
// What the application view depends on: theme mode, text scale and whether
// the welcome is done. The view rebuilds only when this value changes.
#include <cstddef>

#include "data/preferencias/store.hpp"

namespace zerezi {

class AppState;

struct _Aparencia {
  ModoDoTema tema = ModoDoTema::system;
  double escalaDoTexto = 1.0;
  bool boasVindasFeitas = false;

  friend bool operator==(const _Aparencia&, const _Aparencia&) = default;

  // From the application state and its settings.
  static _Aparencia de(const AppState& estado);
  // The messages window's: its fixed mode, the scale held to 0.5 … 3.0, and
  // never the welcome.
  static _Aparencia daJanela(ModoDoTema tema, double escala);
};

struct HashDaAparencia {
  std::size_t operator()(const _Aparencia& a) const noexcept;
};

} // namespace zerezi
