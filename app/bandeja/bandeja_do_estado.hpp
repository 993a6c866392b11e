#pragma once
// What the application state keeps for the tray: the usage line and its refresh.
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class BandejaDoEstado : public FamiliaDoEstado<BandejaDoEstado> {
public:
  // The short usage text the account menu shows.
  std::string usoResumido;
  base::Tarefa<void> atualizarBandeja(bool forcar = false);
};

} // namespace zerezi
