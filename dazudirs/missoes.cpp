// Missions: a companion's objective advanced round by round.
#include "dazudirs/dazudirs_estado.hpp"

#include "core/automacoes/automacoes.hpp"

namespace zerezi {

std::string MissoesDaDazudir::instrucao(const Automacao& automacao) {
  return automacao.instrucao.empty() ? automacao.titulo : automacao.instrucao;
}

} // namespace zerezi
