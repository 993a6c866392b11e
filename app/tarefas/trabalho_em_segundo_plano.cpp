#include "app/tarefas/trabalho_em_segundo_plano.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

base::Tarefa<void> TrabalhoEmSegundoPlano::recuperarExecucoesInterrompidas() { co_return; }
std::map<std::string, TrabalhoNaLista> TrabalhoEmSegundoPlano::trabalhoDeTarefasNaLista() const { return {}; }
int TrabalhoEmSegundoPlano::quantidadeConversasComTrabalhoAtivo() const { return 0; }
base::Tarefa<bool> TrabalhoEmSegundoPlano::aceitarPareamentoExecutor(std::string, std::string, std::string) {
  co_return false;
}
void TrabalhoEmSegundoPlano::_aoMudarMissoesLongas() { app().notifyListeners(); }
void TrabalhoEmSegundoPlano::_recuperarMissoesLongas() {}
void TrabalhoEmSegundoPlano::_registrarExecutoresDeHook() {}

} // namespace zerezi
