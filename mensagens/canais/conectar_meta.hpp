#pragma once
// Facebook Pages and Instagram accounts connected to the inbox through the
// account service: authorised in the browser, chosen, and disconnected.
#include <chrono>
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

  // The wait dialog's poll interval, and how long it bears failed polls
  // since it opened; tests shorten them.
  struct Ritmo {
    std::chrono::milliseconds intervalo{2000};
    std::chrono::milliseconds toleranciaDeFalhas{std::chrono::minutes(15)};
  };
  static Ritmo& ritmo();
};

} // namespace zerezi
