#pragma once
// The AI's step checklist for the task: a title, the done/total count and
// one row per step with its state.
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

namespace cartoes {
struct PassoDoPlano;
}

// `passos` is not empty. Each row ("passo-do-plano") carries its state as
// the data "estado".
GtkWidget* CartaoDePlano(const std::vector<cartoes::PassoDoPlano>& passos);

} // namespace zerezi
