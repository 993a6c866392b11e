#pragma once
// The application module's entry: picks the process kind and starts it.
#include <optional>
#include <string>
#include <vector>

namespace motor {
class Aplicativo;
}

namespace zerezi::arranque {

// Exit codes of window processes.
inline constexpr int kSaidaArgumentosDeMensagens = 64;
inline constexpr int kSaidaMascote = 1;
inline constexpr int kSaidaJanelaDeMensagens = 70;

// What a floating chat window is given on its command line.
struct ConfigFlutuante {
  std::string conversaId;
  std::string arquivoDoPulso;
  int portaDoBanco = 0;
  std::string tokenDoBanco;
};

// Starts the process kind the arguments ask for; returns at once, the start
// runs on the main loop.
void principal(motor::Aplicativo* app);

} // namespace zerezi::arranque
