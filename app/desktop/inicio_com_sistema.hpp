#pragma once
// Starting with the desktop session: the user's autostart entry.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class InicioComSistema {
public:
  // $XDG_CONFIG_HOME/autostart/<application id>.desktop (~/.config by default).
  static std::string caminhoDaEntrada();
  // Whether the entry exists.
  static base::Tarefa<bool> carregar();
  // Writes the entry (starting the program with --segundo-plano) or removes it.
  static base::Tarefa<void> definir(bool ligado);
};

} // namespace zerezi
