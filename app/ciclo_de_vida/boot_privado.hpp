#pragma once
// The boot's calls into services of other families, kept apart so that the
// order of the boot reads in one place.
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
class Db;
class Store;
class ProviderProfile;

namespace boot {

// The process-wide services read this state's settings from its making to
// its end; the services loaded from the store take it when they are loaded.
void entregarOStore(Store& store);
void recolherOStore();
void instalarGanchosGlobais(AppState& s);
// The project memory's pending proposals, update times and notices are the
// local account's: a change of owner (signing out, another account) forgets
// them, so none shows under the next one.
void esquecerMemoriaDosProjetosAoTrocarDeConta(AppState& s);
void comecarPerfisDeAgente(AppState& s);
base::Tarefa<void> carregarMissoesLongas(AppState& s);
base::Tarefa<void> carregarPesquisaWeb(AppState& s);
void comecarProjetos();
void darGanchosDeTrabalhadores(AppState& s);
base::Tarefa<void> carregarTarefas(Db& db);
base::Tarefa<void> carregarEquipesDeAgentes(AppState& s);
base::Tarefa<void> carregarCatalogoDePlugins();
base::Tarefa<void> carregarHooks(AppState& s);
base::Tarefa<void> carregarExecutoresExternos(AppState& s);
base::Tarefa<void> carregarAutomacoes(AppState& s, const std::string& idAparelho);
void carregarChavesConhecidas(AppState& s);
void ganchoDeTarefaConcluida(AppState& s);
void prepararCasa();
// Each conversation the state adds to gets its Markdown copy in the home folder.
void instalarArquivoDaCasa(AppState& s);
void soltarArquivoDaCasa(AppState& s);
void comecarMcp(AppState& s);
// The inbox reaches the service with the account provider's address and key.
void darCredencialAsMensagens(AppState& s);
// The team state and its client follow the signed-in account, read its key
// and keep the active team in the settings.
void darContaAEquipe(AppState& s);
// The team rooms' shared chats reach the state through the one link.
void ligarChatDaSala(AppState& s);
void carregarCofreDeNotas(AppState& s);
base::Tarefa<void> verificarAutomacoesVencidas();

// The state goes: nothing the boot hooked may call it any more.
void soltarGanchos(AppState& s);

// Shutdown.
void pararDeOuvirMissoes(AppState& s);
void cancelarTemporizadores(AppState& s);
base::Tarefa<void> encerrarServicos(AppState& s);

// The saved profiles of the maker's service use `endereco` (ZEREZI_SERVICO_URL)
// when it is not empty; in memory, the file keeps what was saved.
void seguirEnderecoDoServico(std::vector<ProviderProfile>& providers, const std::string& endereco);

} // namespace boot
} // namespace zerezi
