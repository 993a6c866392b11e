#pragma once
// The missions central: the missions listed, searched, filtered and acted
// on, with the selected mission's detail beside the list (or in its place on
// a narrow window); and the card that reviews a regression scenario.
#include <functional>
#include <string>
#include <vector>

#include "core/missoes/missoes_longas.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDaCentral {
  bool controles = true;
  // What the detail's resources tab shows for a mission.
  std::function<GtkWidget*(const MissaoLonga&)> recursos;
  // The empty state's "Configurar limites"; none hides the button.
  std::function<void()> configurarLimites;
};

GtkWidget* centralDeMissoes(EntradasDaCentral entradas, std::vector<MissaoLonga> missoes);
// The host hands the central the missions it shows, on every change.
void atualizarCentralDeMissoes(GtkWidget* central, std::vector<MissaoLonga> missoes);

// One scenario awaiting review, with approve and discard.
GtkWidget* cartaoCenarioRegressao(const CenarioRegressaoMissao& cenario);

} // namespace zerezi
