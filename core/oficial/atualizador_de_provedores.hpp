#pragma once
// The periodic update check of the installed coding-agent tools.
#include <functional>
#include <string>

namespace zerezi {

class Store;

class AtualizadorDeProvedores {
public:
  static AtualizadorDeProvedores& instance();

  // Shows a floating top notice (6 s) with the given text.
  std::function<void(std::string)> aviso;

  // Once: reads `provedores_atualizar_auto`; later calls do nothing.
  void iniciar(Store& store);
  void iniciar();
  bool iniciado() const { return iniciado_; }
  bool automatico() const { return automatico_; }

private:
  bool iniciado_ = false;
  bool automatico_ = false;
};

} // namespace zerezi
