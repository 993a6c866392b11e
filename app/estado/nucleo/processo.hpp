#pragma once
// Process-wide values the entry sets and other parts read.
#include <cstdint>

namespace motor {
class Aplicativo;
}

namespace zerezi::processo {

// The engine this module runs in; none in unit tests.
motor::Aplicativo* aplicativo();
void definirAplicativo(motor::Aplicativo* app);

// True in a floating chat window and in the messages window.
bool janelaSecundaria();
void definirJanelaSecundaria(bool v);

// The person finished or skipped the welcome.
bool boasVindasFeitas();
void definirBoasVindasFeitas(bool v);

struct TemposDeArranque {
  std::int64_t versaoMs = 0;
  std::int64_t bootMs = 0;
};
TemposDeArranque& tempos();

} // namespace zerezi::processo
