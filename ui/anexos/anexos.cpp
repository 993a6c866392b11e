#include "ui/anexos/anexos.hpp"

#include "data/registros/content_part.hpp"

namespace zerezi {

base::Tarefa<std::vector<ContentPart>> anexarArquivos(AppState&, GtkWidget*, AvisoDosAnexos) { co_return {}; }

base::Tarefa<std::vector<ContentPart>> anexarImagens(GtkWidget*, AvisoDosAnexos, bool) { co_return {}; }

base::Tarefa<std::vector<ContentPart>> separarEGuardar(AppState&, std::vector<ArquivoDeEntrada>, AvisoDosAnexos,
                                                       std::function<bool()>) {
  co_return {};
}

} // namespace zerezi
