#pragma once
// Facebook Pages and Instagram accounts connected to the inbox through the
// account service: authorised in the browser, chosen, and disconnected.
#include <chrono>
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ConectarMeta {
public:
  // True when at least one account was connected; shows its own notices
  // while `contexto` is alive and never throws.
  static base::Tarefa<bool> conectar(GtkWidget* contexto);
  // True on success; a failure is a notice and false.
  static base::Tarefa<bool> desconectar(GtkWidget* contexto, std::string id);

  // Failed polls are borne this long after the wait dialog opened.
  static constexpr std::chrono::minutes kToleranciaDeFalhas{15};

  // The wait dialog's poll interval and the clock it measures the tolerance
  // with; tests shorten the one and drive the other.
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;
  struct Ritmo {
    std::chrono::milliseconds intervalo{2000};
    Relogio relogio; // steady_clock when empty
  };
  static Ritmo& ritmo();
};

} // namespace zerezi
