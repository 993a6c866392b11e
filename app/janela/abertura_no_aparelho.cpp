#include "app/janela/abertura_no_aparelho.hpp"

#include <glib.h>

#include <cstdlib>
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
      struct Alvo {
        std::string real;
        bool pasta = false;
      };
      // What is opened is where a link leads now, whatever it led to when
      // the person was asked: that is what the opener must judge.
      auto olhar = [caminho] {
        Alvo a;
        if (char* r = caminho.empty() ? nullptr : ::realpath(caminho.c_str(), nullptr)) {
          a.real = r;
          std::free(r);
        }
        a.pasta = !a.real.empty() && g_file_test(a.real.c_str(), G_FILE_TEST_IS_DIR);
        return a;
      };
      Alvo alvo = co_await base::emTrabalhador(std::move(olhar));
      // The default-program opener takes plain files only; a folder goes to
      // the file manager, where nothing runs by being shown.
      if (alvo.pasta) co_return cartoes::abrirPasta(alvo.real, lancar) == cartoes::AberturaDaPasta::aberta;
      auto abrir = AberturaDeUrls::instance().abrirArquivo(alvo.real.empty() ? caminho : alvo.real);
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
