#pragma once
// The entry's calls into the services it wires, kept apart so that the
// order of the start reads in one place.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "inicio/arranque.hpp"

namespace zerezi {
class AppState;
}

namespace zerezi::arranque {

// The start's own detached work, alive to the end of the process.
base::EscopoDeTarefas& escopoDoArranque();

// Messages window: none when the arguments don't mention it; raises
// ErroDeArgumentosDeMensagens when they do but are malformed.
struct ErroDeArgumentosDeMensagens : std::runtime_error {
  using std::runtime_error::runtime_error;
};
bool tentarJanelaDeMensagens(motor::Aplicativo* app, const std::vector<std::string>& args);

// Mascot window; raises on any failure.
base::Tarefa<void> iniciarMascote(motor::Aplicativo* app, std::string caminho);

std::optional<ConfigFlutuante> configFlutuante(const std::vector<std::string>& args);

void instalarProvedorDaSobreposicao();
// The dialogs and pages the services ask the screens for: the pairing, SSH
// key and quit questions, the tray's usage page.
void instalarDialogosDosServicos();
// The account guard reads the application state.
void instalarLeitorDaConta();
// The sidebar's menus, folder actions and account panel.
void instalarGanchosDaLateral();
// The account and settings pages that open one another by id.
void instalarPaginasDosAjustes();
void contarRelato(const std::string& erro, const std::string& pilha, const std::string& origem,
                  const std::string& tipo);
// A detached task's failure counted by its kind, told from the exception;
// cancellations and the account's refusals are left out.
void contarFalhaSolta(std::exception_ptr excecao, const std::string& erro, const std::string& pilha);
// The failure reporter of detached tasks (base::definirRelatorDeFalhas): the
// local log, and a count by kind ("rede" or "crash") told from the exception.
void relatarFalhaSolta(std::string_view oque, std::string_view erro, std::exception_ptr excecao);
void prepararBandeja(bool iniciarOculta);
void prepararAvisosLocais();
base::Tarefa<void> mostrarArranque(motor::Aplicativo* app);
base::Tarefa<void> carregarVersao();
void darGanchosAoAtualizador(AppState& s);
// The updater's settings, in every process; its polling, in the main one after the first frame.
void prepararAtualizador(AppState& s);
void ligarAtualizador();
void iniciarIaLocal();
// The phone side of the bridge, the local AI, then the relay's credential.
base::Tarefa<void> encerrarIaLocal();
void iniciarAtualizadorDeProvedores();
void prepararPermissoes(AppState& s);
// The project file tools, their neighbours and the vault's interrupted turns.
void prepararFerramentasDeArquivo();
void prepararPerguntas(AppState& s);
void vigiarStatusDasConversas(AppState& s);
base::Tarefa<void> prepararAreaDeTrabalho(AppState& s);
void iniciarIntegracaoNavegador();
void darOperacoesDoNavegador(AppState& s);
base::Tarefa<void> restaurarJanela();
void mostrarArranqueQuebrado(motor::Aplicativo* app, const std::string& erro, const std::string& pilha);
base::Tarefa<void> ocultarBarraDoSistema();
void rodarVista(motor::Aplicativo* app, const std::optional<ConfigFlutuante>& flutuante);
void iniciarVigiaDeTravamento(AppState& s, motor::Aplicativo* app);
// SIGTERM, SIGINT and SIGHUP quit as the tray's "Sair do Zerezi" does.
void sairAosSinaisDeFim();
void vigiarJanelaPrincipal(const ConfigFlutuante& config);
void ligarServicosDepoisDoQuadro(AppState& s);
// The desktop mascot: the mascot process's window parts, and the main
// process's side (window, accessibility, the companions' opener).
void montarMascoteDoDesktop();
void ligarMascoteDoDesktop(AppState& s);
// The companions' routines: their hooks into the application, then the engine's steps.
void ligarRotinasDasDazudirs(AppState& s);
// The companion engine's hooks into the application state.
void darGanchosAsDazudirs(AppState& s);
// The companion conversation's hooks into the application, and its steps in the engine.
void darGanchosAConversaDaDazudir(AppState& s);
// The found agents' scan and adoption: the account in use and the conversation steps.
void darGanchosAosAgentesEncontrados(AppState& s);
// The inbox state's hooks, its notices and links, then its start.
void ligarMensagens(AppState& s);
// A "zerezi://mensagens/..." link opens its conversation on the Messages page.
bool abrirLinkDeMensagens(AppState& s, const std::string& link);
// A click on one of the inbox's notices; false when the notice is not one.
bool tocouNoAvisoDeMensagens(AppState& s, std::int64_t id);
// A button of the same notice: the conversation opens with that action.
bool agiuNoAvisoDeMensagens(AppState& s, std::int64_t id, const std::string& acao);
// The team rooms' application state and the team notices' links.
void ligarEquipe(AppState& s);
// A "zerezi://equipe/..." link opens the Messages page for that team, room
// or invitation.
bool abrirLinkDaEquipe(AppState& s, const std::string& link);
void iniciarDeepLinks(AppState& s, const std::vector<std::string>& args);
void darLinkDoAvisoAoPush();

} // namespace zerezi::arranque
