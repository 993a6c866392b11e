#pragma once
// One mission in full: its header with the actions, and the overview,
// timeline, resources, log and history tabs.
#include <functional>
#include <string>

#include "core/missoes/missoes_longas.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

using RecursosDaMissao = std::function<GtkWidget*(const MissaoLonga&)>;

// Starts on the overview with 50 entries per list.
GtkWidget* detalheDaMissao(const MissaoLonga& m, bool controles, RecursosDaMissao recursos);
// The same mission as it stands now: the tab and the entries shown stay.
void atualizarDetalheDaMissao(GtkWidget* detalhe, const MissaoLonga& m);
// The resources tab's label, which the long-missions page uses too.
std::string rotuloAbaRecursos();

} // namespace zerezi
