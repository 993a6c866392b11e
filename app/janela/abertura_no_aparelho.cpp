#include "app/janela/abertura_no_aparelho.hpp"

#include <glib.h>

#include <stdexcept>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/janela/abertura_de_urls.hpp"

namespace zerezi {

base::Tarefa<bool> abrirUriNoAparelho(std::string uri,
                                      std::function<bool(const std::vector<std::string>&)> lancar) {
  bool abriu = true;
  try {
    if (uri.starts_with("file:")) {
      gchar* c = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
      std::string caminho = c ? c : "";
      g_free(c);
      // The default-program opener takes plain files only; a folder goes to
      // the file manager, where nothing runs by being shown.
      if (!caminho.empty() && g_file_test(caminho.c_str(), G_FILE_TEST_IS_DIR))
        co_return cartoes::abrirPasta(caminho, lancar) == cartoes::AberturaDaPasta::aberta;
      auto abrir = AberturaDeUrls::instance().abrirArquivo(std::move(caminho));
      co_await std::move(abrir);
    } else {
      auto abrir = AberturaDeUrls::instance().abrir(std::move(uri));
      co_await std::move(abrir);
    }
  } catch (const std::invalid_argument&) {
    throw;
  } catch (const std::runtime_error&) {
    abriu = false;
  }
  co_return abriu;
}

} // namespace zerezi
