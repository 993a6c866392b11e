#pragma once
// Whether the application keeps a companion's routines on this computer
// going: starting with the desktop session, and staying in the background
// when the window is closed. Both settings are this computer's only.
#include <functional>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class EstadoDoSegundoPlano : public base::Ouvivel {
public:
  // The settings themselves live above this layer; start-up fills these.
  struct Ganchos {
    std::function<base::Tarefa<bool>()> lerInicioComSistema;
    std::function<base::Tarefa<void>(bool)> definirInicioComSistema;
    std::function<bool()> fecharNaBandeja; // default true
    std::function<base::Tarefa<void>(bool)> definirFecharNaBandeja;
  };

  static EstadoDoSegundoPlano& instance();
  void usar(Ganchos ganchos);

  // As last read or set; off until read.
  bool iniciaComSistema() const { return inicio_; }
  bool continuaAoFechar() const;

  // Reads the start-with-the-system state; notifies when it changed.
  base::Tarefa<void> carregar();
  // Each raises when the change could not be made; the value is then kept.
  base::Tarefa<void> definirInicioComSistema(bool ligado);
  base::Tarefa<void> definirContinuaAoFechar(bool ligado);

private:
  Ganchos ganchos_;
  bool inicio_ = false;
};

} // namespace zerezi
