#pragma once
// Facebook Pages and Instagram accounts connected to the inbox through the
// account service: authorised in the browser, chosen, and disconnected.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ConectarMeta {
public:
  // True when at least one account was connected; shows its own notices.
  static base::Tarefa<bool> conectar(GtkWidget* contexto);
  // True on success; a failure is a notice and false.
  static base::Tarefa<bool> desconectar(GtkWidget* contexto, std::string id);
};

} // namespace zerezi
