// The neighbour services the boot and the shutdown call.
#include "app/estado/app_state.hpp"
#include "app/estado/boot_privado.hpp"

namespace zerezi::boot {

void instalarGanchosGlobais(AppState&) {}
void comecarPerfisDeAgente() {}
base::Tarefa<void> carregarMissoesLongas(AppState&) { co_return; }
base::Tarefa<void> carregarPesquisaWeb(AppState&) { co_return; }
void darPesquisaNaCasaAsFerramentas(AppState&) {}
void comecarProjetos() {}
void darGanchosDeTrabalhadores(AppState&) {}
base::Tarefa<void> carregarTarefas() { co_return; }
base::Tarefa<void> carregarEquipesDeAgentes(AppState&) { co_return; }
base::Tarefa<void> carregarCatalogoDePlugins() { co_return; }
base::Tarefa<void> carregarHooks(AppState&) { co_return; }
base::Tarefa<void> carregarExecutoresExternos(AppState&) { co_return; }
base::Tarefa<void> carregarAutomacoes(AppState&, const std::string&) { co_return; }
void carregarChavesConhecidas(AppState&) {}
void darEntregaEmOutroChat(AppState&) {}
void ganchoDeTarefaConcluida(AppState&) {}
void prepararCasa() {}
void comecarMcp(AppState&) {}
void carregarCofreDeNotas() {}
base::Tarefa<void> verificarAutomacoesVencidas() { co_return; }
void pararDeOuvirMissoes(AppState&) {}
void cancelarTemporizadores(AppState&) {}
base::Tarefa<void> encerrarServicos(AppState&) { co_return; }

} // namespace zerezi::boot

namespace zerezi {

void AppState::_conferirDitado() {}

} // namespace zerezi
