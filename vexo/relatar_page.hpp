#pragma once
// The support-report flow.

namespace zerezi {

class Navegador;

class RelatarPage {
public:
  // Opens the report flow over the navigator (the root when null).
  static void abrir(Navegador* contexto);
};

} // namespace zerezi
