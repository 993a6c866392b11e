#include "ui/previa/previa_page.hpp"

#include "app/janela/abertura_de_urls.hpp"

namespace zerezi::previa_page {

base::Tarefa<void> testarNoDestinoPadrao(GtkWidget*, std::string arquivo) {
  // Through the one guarded door: a page a tool wrote may be anything.
  auto abrir = AberturaDeUrls::instance().abrirArquivo(std::move(arquivo));
  co_await std::move(abrir);
}

} // namespace zerezi::previa_page
