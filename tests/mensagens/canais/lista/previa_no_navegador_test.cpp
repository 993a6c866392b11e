// "Abrir prévia" through the desktop's own opener: a handler of the test's
// own takes http and https addresses and writes down what it was given.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/abertura_de_urls.hpp"
#include "tests/comum/abridor_do_sistema.hpp"
#include "tests/mensagens/canais/lista/apoio_lista.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "textos/idioma.hpp"

namespace previa_no_navegador_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// In place before anything asks: the opener reads its handlers once.
teste::AbridorDoSistema& navegadorDoTeste() {
  static teste::AbridorDoSistema n("previa-navegador",
                                   {"x-scheme-handler/http", "x-scheme-handler/https", "text/plain"}, "%u");
  return n;
}
const bool navegadorPronto = (navegadorDoTeste(), true);

class PreviaNoNavegadorTest : public teste::ListaDeChats {
protected:
  void SetUp() override {
    ListaDeChats::SetUp();
    vista = std::make_unique<teste::VistaDeTeste>(false);
    zerezi::AberturaDeUrls::instance().usarMensageiro(vista->mensageiroDoApp());
  }
  void TearDown() override {
    ListaDeChats::TearDown();
    vista.reset();
  }
  std::unique_ptr<teste::VistaDeTeste> vista;
};

TEST_F(PreviaNoNavegadorTest, TheDesktopsBrowserGetsTheHttpsPreviewAndNeverAPlainOrLocalOne) {
  const std::string arquivo = navegadorDoTeste().raiz() + "/nota.txt";
  std::ofstream(arquivo) << "local";
  const std::string seguro = "https://chat.zerezi.example/previa/wseguro";
  servico.chatsDoSiteNaConta() = json::array({
      {{"id", "whttp"}, {"nome", "A"}, {"previa_url", "http://chat.zerezi.example/previa/whttp"}},
      {{"id", "wfile"}, {"nome", "B"}, {"previa_url", "file://" + arquivo}},
      {{"id", "wseguro"}, {"nome", "C"}, {"previa_url", seguro}},
  });
  auto fluxo = abrir();
  for (const char* id : {"whttp", "wfile", "wseguro"}) clicar(lista(), std::string("chat-site-abrir-previa-") + id);
  ASSERT_TRUE(teste::esperarAte([&] { return !navegadorDoTeste().abertos().empty(); }, 30s));
  teste::girar(500ms);
  EXPECT_EQ(navegadorDoTeste().abertos(), std::vector<std::string>{seguro});
}

} // namespace
} // namespace previa_no_navegador_teste
