#pragma once
// The staff's live activity: who is online, tokens, models and languages.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* AtividadeAdminPage(AppState& estado);

namespace atividade {

// The quiet refresh's period for pages made from now on (10 s unless a test
// or a benchmark asks for another).
void definirIntervaloDaAtualizacao(unsigned milissegundos);
// Runs one quiet refresh of the page now, as a tick would.
void atualizarEmSilencio(GtkWidget* pagina);
// How many answers the page has put on screen, and whether its cards show
// the last one yet (they are brought up to date a slice at a time).
int respostasAplicadas(GtkWidget* pagina);
bool cartoesEmDia(GtkWidget* pagina);

} // namespace atividade

} // namespace zerezi
