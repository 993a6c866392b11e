#pragma once
// This computer as a device of the account: its stable id, the session it
// reports every 45 s, push notices, the unread count and usage reports.
#include <memory>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class AparelhoDaConta : public FamiliaDoEstado<AparelhoDaConta> {
public:
  AparelhoDaConta();
  ~AparelhoDaConta();

  base::Tarefa<std::string> garantirIdAparelho();
  base::Tarefa<void> registrarAparelho(bool sincronizarAutomacoes = true);
  void _ligarPush();
  base::Tarefa<void> atualizarNaoLidas();

private:
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

} // namespace zerezi
