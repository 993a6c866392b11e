#include "dazudirs/segundo_plano.hpp"

#include <stdexcept>

namespace zerezi {

EstadoDoSegundoPlano& EstadoDoSegundoPlano::instance() {
  static auto* s = new EstadoDoSegundoPlano(); // process-wide, kept to the end
  return *s;
}

void EstadoDoSegundoPlano::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }

bool EstadoDoSegundoPlano::continuaAoFechar() const {
  return ganchos_.fecharNaBandeja ? ganchos_.fecharNaBandeja() : true;
}

base::Tarefa<void> EstadoDoSegundoPlano::carregar() {
  if (!ganchos_.lerInicioComSistema) co_return;
  auto leitura = ganchos_.lerInicioComSistema();
  const bool ligado = co_await std::move(leitura);
  if (ligado == inicio_) co_return;
  inicio_ = ligado;
  notifyListeners();
}

base::Tarefa<void> EstadoDoSegundoPlano::definirInicioComSistema(bool ligado) {
  if (!ganchos_.definirInicioComSistema) throw std::runtime_error("início com o sistema indisponível");
  auto escrita = ganchos_.definirInicioComSistema(ligado);
  co_await std::move(escrita);
  inicio_ = ligado;
  notifyListeners();
}

base::Tarefa<void> EstadoDoSegundoPlano::definirContinuaAoFechar(bool ligado) {
  if (!ganchos_.definirFecharNaBandeja) throw std::runtime_error("segundo plano indisponível");
  auto escrita = ganchos_.definirFecharNaBandeja(ligado);
  co_await std::move(escrita);
  notifyListeners();
}

} // namespace zerezi
