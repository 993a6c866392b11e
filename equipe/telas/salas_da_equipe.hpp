#pragma once
// Team conversations: creating channels, groups, direct and AI rooms, and
// opening a room where it belongs (an AI room as a shared chat, any other
// in the messages page).
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct ResumoEquipe;

// The application state the rooms open in; the start-up installs it.
void usarEstadoDasSalas(AppState* estado);

// The kinds of room the person may create in the team, in the menu's order:
// "direta" always, "grupo", "canal" and "ia" as the team's rules allow.
std::vector<std::string> tiposDaNovaConversa(const ResumoEquipe& equipe);

// `tipo` "direta", "grupo", "canal" or "ia" (anything else is "ia"); `ancora`
// is the menu entry the people picker hangs from.
base::Tarefa<void> criarConversaDaEquipe(GtkWidget* contexto, ResumoEquipe equipe, std::string tipo, GtkWidget* ancora);
base::Tarefa<void> abrirSalaDaEquipe(GtkWidget* contexto, std::string salaId, std::string equipeId);
// An AI room in the main chat, over its local conversation ("sala_<id>");
// a notice when there is none.
base::Tarefa<void> abrirChatCompartilhado(GtkWidget* contexto, std::string salaId);
// A dialog with one text field (focused; Enter confirms): the typed text, or
// none when cancelled. Texts already translated.
struct PedidoDeTextoDaEquipe {
  std::string nome; // the dialog's; its cancel button is nome + "-cancelar"
  std::string titulo;
  std::string dica;
  std::string chaveDoCampo;
  std::string confirmar;
  std::string chaveDoConfirmar;
};
base::Tarefa<std::optional<std::string>> pedirTextoDaEquipe(PedidoDeTextoDaEquipe pedido);

// Whether a room is an AI room: the team inbox first, else the service; false
// on failure.
base::Tarefa<bool> ehConversaDeIa(std::string salaId);

} // namespace zerezi
