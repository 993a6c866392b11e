#include "ui/biblioteca/biblioteca_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/biblioteca/estado_da_biblioteca.hpp"
#include "ui/biblioteca/vista_da_biblioteca.hpp"

namespace zerezi {

GtkWidget* BibliotecaPage(AppState& estado, std::optional<std::string> conversaId, bool embutida) {
  auto e = std::make_shared<biblioteca_ui::EstadoDaBiblioteca>(estado, std::move(conversaId), embutida);
  GtkWidget* raiz = biblioteca_ui::montarPagina(e);
  gtk_widget_show_all(raiz);
  e->pedirRepintura();
  e->recarregar();
  e->carregarStorage();
  return raiz;
}

void instalarPaginaDaBiblioteca() {
  PaginasDosAjustes::registrar("biblioteca", [](AppState& estado, bool embutida) {
    return BibliotecaPage(estado, std::nullopt, embutida);
  });
}

} // namespace zerezi
