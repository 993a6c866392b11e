#pragma once
// What the person can do from the long-missions page with a conversation's
// work, from what is online for it: follow, control or run it remotely.
#include <string>

namespace zerezi {

struct CapacidadesRemotas {
  bool acompanhar = false;
  bool controlar = false;
  bool executar = false;
  // Why nothing can run, as a source text for t(); empty when it can.
  std::string motivo;
};

struct SituacaoRemota {
  // The conversation works in code mode.
  bool codigo = false;
  // The external executor chosen for the conversation's mission is online.
  bool executorOnline = false;
  // A local folder this device can open.
  bool local = false;
  // A LAN folder of another device, reported connected.
  bool redeOnline = false;
  bool temProjeto = false;
  // An SSH project whose conversation terminal is connected.
  bool sshConectado = false;
};

CapacidadesRemotas capacidadesRemotasPara(const SituacaoRemota& situacao);

} // namespace zerezi
