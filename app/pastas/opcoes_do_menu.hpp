#pragma once
// A menu entry as data: what the menu answers, what it shows, and whether it
// is drawn as dangerous.
#include <string>

namespace zerezi::pastas {

struct OpcaoDoMenu {
  std::string valor;
  std::string rotulo;    // already translated
  std::string subtitulo; // already translated; only anchored dropdowns show it
  std::string icone;     // a symbolic icon name
  bool perigo = false;

  friend bool operator==(const OpcaoDoMenu&, const OpcaoDoMenu&) = default;
};

} // namespace zerezi::pastas
