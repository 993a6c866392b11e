#pragma once
// What the application state keeps of background tasks, delegated workers,
// long missions and the executor channel.
#include <map>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

class TrabalhoEmSegundoPlano : public FamiliaDoEstado<TrabalhoEmSegundoPlano> {
public:
  // Marks the messages a previous run left in progress as interrupted.
  base::Tarefa<void> recuperarExecucoesInterrompidas();
  std::map<std::string, TrabalhoNaLista> trabalhoDeTarefasNaLista() const;
  int quantidadeConversasComTrabalhoAtivo() const;
  base::Tarefa<bool> aceitarPareamentoExecutor(std::string conversa, std::string pareamento, std::string segredo);
  void _aoMudarMissoesLongas();
  void _recuperarMissoesLongas();
  void _registrarExecutoresDeHook();
};

} // namespace zerezi
