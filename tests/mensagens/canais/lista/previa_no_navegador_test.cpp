// "Abrir prévia" through the desktop's own opener: a handler of the test's
// own takes http and https addresses and writes down what it was given.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/abertura_de_urls.hpp"
#include "tests/mensagens/canais/lista/apoio_lista.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "textos/idioma.hpp"

namespace previa_no_navegador_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// The opener reads its handlers once per process: they are in place before
// anything asks.
struct NavegadorDeTeste {
  std::string raiz;
  std::string registro;
  NavegadorDeTeste() {
    char* r = g_dir_make_tmp("previa-navegador-XXXXXX", nullptr);
    raiz = r;
    g_free(r);
    registro = raiz + "/abertos";
    fs::create_directories(raiz + "/config");
    fs::create_directories(raiz + "/dados/applications");
    const std::string script = raiz + "/registrar";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << registro << "'\n";
    g_chmod(script.c_str(), 0755);
    std::ofstream(raiz + "/dados/applications/zerezi-teste-navegador.desktop")
        << "[Desktop Entry]\nType=Application\nName=Navegador de teste\nExec=" << script
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;text/plain;\nNoDisplay=true\n";
    std::ofstream(raiz + "/config/mimeapps.list") << "[Default Applications]\n"
                                                     "x-scheme-handler/http=zerezi-teste-navegador.desktop\n"
                                                     "x-scheme-handler/https=zerezi-teste-navegador.desktop\n"
                                                     "text/plain=zerezi-teste-navegador.desktop\n";
    g_setenv("XDG_CONFIG_HOME", (raiz + "/config").c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", (raiz + "/dados").c_str(), TRUE);
    g_get_user_config_dir();
    g_get_user_data_dir();
  }
  std::vector<std::string> abertos() const {
    std::vector<std::string> r;
    std::ifstream e(registro);
    for (std::string l; std::getline(e, l);) r.push_back(l);
    return r;
  }
};
NavegadorDeTeste& navegadorDoTeste() {
  static NavegadorDeTeste n;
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
  const std::string arquivo = navegadorDoTeste().raiz + "/nota.txt";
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
