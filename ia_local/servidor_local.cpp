#include "ia_local/servidor_local.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

base::Tarefa<void> ControladorServidorLocal::desligar() { co_return; }
base::Tarefa<void> ControladorServidorLocal::limparOrfaos(std::string) { co_return; }

PonteDoPc::PonteDoPc(LigarOuDesligar ligarOuDesligar, Retrato retrato, Motor motor)
    : ligarOuDesligar_(std::move(ligarOuDesligar)), retrato_(std::move(retrato)), motor_(std::move(motor)) {}

base::Tarefa<void> PonteDoPc::carregar(std::string) {
  notifyListeners();
  co_return;
}
base::Tarefa<void> PonteDoPc::encerrar() {
  querida_ = false;
  co_return;
}
void PonteDoPc::sincronizar(bool ligar) { querida_ = usarNoCelular_ && ligar; }

} // namespace zerezi
