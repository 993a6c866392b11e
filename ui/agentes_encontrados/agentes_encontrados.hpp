#pragma once
// The found agents: where to look, a read-only scan, the entries found, and
// an entry reviewed and put to use as a profile with a conversation of its own.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct PerfilAgente;

// The key the profile screens file profiles under: the signed-in account's
// e-mail, else the local account, trimmed and lower-cased.
std::string contaDosPerfis(AppState& estado);

// The review sheet ("perfil-encontrado"), titled with the name: the rules,
// selectable, and "Usar este agente" unless it is a reference. True means
// use; "Cancelar" or closing it means not.
base::Tarefa<bool> revisarAgenteEncontrado(GtkWidget* origem, std::string nome, std::string regras,
                                           bool referencia = false);

// A saved found profile: reviewed, then adopted; the first screen then shows
// its new conversation. A failure is a notice.
void abrirPerfilEncontrado(GtkWidget* origem, AppState& estado, const PerfilAgente& perfil);

// Named "pagina-agentes-encontrados". `embutida`: inside a window of its own,
// without the back button; that window closes once an agent is in use.
GtkWidget* AgentesEncontradosPage(AppState& estado, bool embutida = false);

} // namespace zerezi
