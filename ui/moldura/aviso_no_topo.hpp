#pragma once
// Notices shown as a banner at the top of the window.
#include <chrono>
#include <functional>
#include <string>

namespace zerezi {

struct AvisoNoTopo {
  std::string texto; // already translated
  std::chrono::milliseconds duracao{4000};
  bool persistente = false;
  std::string rotuloDaAcao;
  std::function<void()> acao;
};

// On the root navigator's overlay; dropped when there is none.
void avisarNoTopo(AvisoNoTopo aviso);

} // namespace zerezi
