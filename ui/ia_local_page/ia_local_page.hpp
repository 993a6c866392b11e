#pragma once
// The local-AI page: the header with the on/off switch and the engine's
// state, the strip of tabs and the shown tab's sections. Everything it shows
// is read from the local AI at each change.
#include <optional>
#include <vector>

#include "ia_local/vitrine.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class IaLocal;
struct EstadoDaPaginaIaLocal;
struct PerfilDoComputador;

// `ia` is the process's local AI unless a test hands its own; it must
// outlive the page. With `carregarAoAbrir` the page starts the local AI
// (once per process) when shown and analyses the computer every 20 s.
GtkWidget* IaLocalPage(AppState& estado, bool embutida = false, IaLocal* ia = nullptr,
                       AbaDaIaLocal abaInicial = AbaDaIaLocal::visao, bool carregarAoAbrir = true);
// Takes the chart samples: a speed that differs from the last one taken,
// and the memory in use of `perfil` when `leitura` (which analysis produced
// it, compared by identity only) differs from the one sampled last: two
// analyses with equal results are two samples. Each list keeps the newest 30.
void registrarAmostra(EstadoDaPaginaIaLocal& p, std::optional<double> velocidade, const PerfilDoComputador* perfil,
                      const void* leitura);
// Shows `secoes` in `coluna` in that order: a widget already there stays in
// place (a field keeps its text and focus), the others leave the column and
// are destroyed unless their owner holds them.
void reconciliarSecoes(GtkWidget* coluna, const std::vector<GtkWidget*>& secoes);
// Registers the page as "ia-local" for the settings and the rail.
void instalarPaginaDeIaLocal();

} // namespace zerezi
