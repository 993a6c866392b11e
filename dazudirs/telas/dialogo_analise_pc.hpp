#pragma once
// The dialog in which the person chooses what of this computer a companion
// may see, reads the exact text, and only then sends it.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "dazudirs/analise_pc.hpp"
#include "dazudirs/registros.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// "dazudir-analise"; yields the previewed text when the person sends it,
// none when cancelled or closed (a collection still running is dropped).
base::Tarefa<std::optional<std::string>> DialogoAnaliseDoPc(GtkWidget* origem, Dazudir dazudir,
                                                            std::vector<std::string> pastas, FontesDaAnalise fontes);

} // namespace zerezi
