#include "core/missoes/capacidades_remotas.hpp"

namespace zerezi {

CapacidadesRemotas capacidadesRemotasPara(const SituacaoRemota& s) {
  const bool base = s.codigo && s.temProjeto;
  CapacidadesRemotas c;
  c.acompanhar = base && (s.redeOnline || s.sshConectado || s.executorOnline);
  c.controlar = base && s.redeOnline;
  c.executar = base && (s.local || s.redeOnline || s.sshConectado || s.executorOnline);
  if (!c.executar) c.motivo = "Nenhum executor compatível está online para esta conversa.";
  return c;
}

} // namespace zerezi
