#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/deep_links/deep_links.hpp"
#include "host/canal_deep_links.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/linhas_do_log.hpp"

using namespace std::chrono_literals;

namespace {

const std::string kA = "3f2b8c1e-5d4a-4b7e-9c2d-1a2b3c4d5e6f";
const std::string kB = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

struct CanalDeepLinks : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    vista = g_object_ref_sink(motor::vista::criar(motor::Projeto(nullptr)));
    host::registrarCanalDeepLinks(vista);
  }
  void TearDown() override {
    gtk_widget_destroy(vista);
    g_object_unref(vista);
  }
  GtkWidget* vista = nullptr;
};

} // namespace

TEST_F(CanalDeepLinks, KeepsLinksUntilTheApplicationListensAndDeliversThemInOrder) {
  host::entregarDeepLink(vista, "zerezi://conversa/" + kA);
  host::entregarDeepLink(vista, "zerezi://conversa/" + kB);
  teste::girar(host::kIntervaloDeEntrega * 3); // offered and refused a few times meanwhile

  std::vector<std::string> recebidos;
  motor::CanalDeMetodo app(motor::vista::mensageiroDoApp(vista), "varnoque.zu/deep_links");
  app.definirTratador([&](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo == "onDeepLink" && c.argumento.eTexto()) recebidos.push_back(c.argumento.texto());
    r.sucesso();
  });
  ASSERT_TRUE(teste::esperarAte([&] { return recebidos.size() == 2; }));
  EXPECT_EQ(recebidos, (std::vector<std::string>{"zerezi://conversa/" + kA, "zerezi://conversa/" + kB}));

  // Once listening, a new link goes straight through, once.
  host::entregarDeepLink(vista, "zerezi://avisos");
  ASSERT_TRUE(teste::esperarAte([&] { return recebidos.size() == 3; }));
  teste::girar(host::kIntervaloDeEntrega * 2);
  EXPECT_EQ(recebidos.size(), 3u);
  EXPECT_EQ(recebidos.back(), "zerezi://avisos");
}

TEST_F(CanalDeepLinks, ReachesTheApplicationsReceiver) {
  zerezi::DeepLinks links;
  links.usarMensageiro(motor::vista::mensageiroDoApp(vista));
  std::vector<std::string> abertas;
  auto abrir = [&](std::string id) -> base::Tarefa<bool> {
    abertas.push_back(id);
    co_return true;
  };
  host::entregarDeepLink(vista, "https://zerezi.ai/c/" + kB);
  teste::girar(host::kIntervaloDeEntrega); // refused once: the module does not listen yet
  base::rodar(links.iniciar(abrir, nullptr, {}, nullptr, nullptr));
  host::entregarDeepLink(vista, "zerezi://conversa/" + kA);
  ASSERT_TRUE(teste::esperarAte([&] { return abertas.size() == 2; }));
  EXPECT_EQ(abertas, (std::vector<std::string>{kB, kA}));
}

TEST_F(CanalDeepLinks, AViewGoneWithLinksPendingIsQuiet) {
  host::entregarDeepLink(vista, "zerezi://conversa/" + kA);
  teste::girar(host::kIntervaloDeEntrega / 2); // refused once; the next offer waits on the timer
  gtk_widget_destroy(vista); // the timer goes with the channel

  // The engine's endpoints outlive the destroyed view (the test holds a ref):
  // a listener there would hear a channel or a timer that stayed behind.
  std::vector<std::string> recebidos;
  motor::CanalDeMetodo app(motor::vista::mensageiroDoApp(vista), "varnoque.zu/deep_links");
  app.definirTratador([&](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.argumento.eTexto()) recebidos.push_back(c.argumento.texto());
    r.sucesso();
  });
  teste::girar(host::kIntervaloDeEntrega * 2);
  EXPECT_EQ(recebidos, std::vector<std::string>{}) << "the pending link is not offered again";

  std::vector<std::string> avisos;
  {
    teste::LinhasDoLog log;
    host::entregarDeepLink(vista, "zerezi://conversa/" + kB); // no channel left: dropped
    avisos = log.linhas();
  }
  teste::girar(host::kIntervaloDeEntrega);
  EXPECT_EQ(avisos, std::vector<std::string>{"deep link dropped: no channel on this view"});
  EXPECT_EQ(recebidos, std::vector<std::string>{});
}
