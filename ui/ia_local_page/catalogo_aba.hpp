#pragma once
// The catalogue tab's pieces other screens and tests wait on: the download
// request as a task, the column count of the catalogue, and where the hub
// search looks.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/ia_local.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EstadoDaPaginaIaLocal;

// Licence (unless accepted before), free disk, then the download or the
// suggestion. True when it was handed over; a refused licence, too little
// disk or a page already gone before it started give false. A failure of the
// suggestion reaches the caller.
base::Tarefa<bool> pedirLicencaEBaixarEsperando(std::weak_ptr<EstadoDaPaginaIaLocal> pagina, ModeloParaBaixar modelo,
                                                std::optional<SugestaoLocal> sugestao = std::nullopt);

// The licence dialog alone: true only for "Baixar" with the tick set.
base::Tarefa<bool> perguntarLicenca(GtkWidget* sobre, ModeloParaBaixar modelo);

// The family menu's names: the catalogue's families in their order, then
// those only models name; never one without a model.
std::vector<std::string> familiasDoFiltro(const IaLocal& ia);

// 3 columns from 940 px, 2 from 600, else 1.
int colunasDoCatalogo(int largura);

// The hub client the search card uses: the catalogue client's defaults,
// unless a test pointed it elsewhere.
CatalogoIaLocal clienteDoHub();
// For tests: the hub's address; empty restores the default.
void definirHubDaBusca(std::string hub);

// Where the repository sheet opens inside a window `sw` × `sh`, under an
// anchor row at (x, y) that is `h` tall.
struct ColocacaoDaFolha {
  int esquerda = 0, topo = 0, largura = 0, altura = 0;
  bool operator==(const ColocacaoDaFolha&) const = default;
};
ColocacaoDaFolha colocacaoDaFolha(int sw, int sh, int x, int y, int h);

} // namespace zerezi
