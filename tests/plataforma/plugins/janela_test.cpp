// The window plug-in and the geometry keeper on a real GTK window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/janela/gerenciador_de_janelas.hpp"
#include "app/janela/guarda_janela.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

using namespace std::chrono_literals;
using zerezi::EventoDaJanela;
using zerezi::GerenciadorDeJanelas;
using zerezi::Retangulo;

namespace {

class GeometriaDaJanela : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    vista = std::make_unique<teste::VistaDeTeste>();
  }
  void TearDown() override {
    zerezi::soltarGuardaDaJanela();
    vista.reset();
    teste::EstadoTeste::TearDown();
  }

  Retangulo atual() {
    int x, y, l, a;
    gtk_window_get_position(vista->janela(), &x, &y);
    gtk_window_get_size(vista->janela(), &l, &a);
    return Retangulo{double(x), double(y), double(l), double(a)};
  }

  bool chegouA(const Retangulo& r) {
    return teste::esperarAte([&] { return atual() == r; }, 3000ms);
  }

  // The display the window is on, as the screens plug-in reads it; the
  // suite runs on screens of any size.
  GdkMonitor* monitor() { return gdk_display_get_monitor(gtk_widget_get_display(GTK_WIDGET(vista->janela())), 0); }
  Retangulo area() {
    GdkRectangle g;
    gdk_monitor_get_geometry(monitor(), &g);
    return Retangulo{double(g.x), double(g.y), double(g.width), double(g.height)};
  }
  // Where a restored window has to fit: the work area when there is one.
  Retangulo areaUtil() {
    GdkRectangle t;
    gdk_monitor_get_workarea(monitor(), &t);
    return t.width > 0 && t.height > 0 ? Retangulo{double(t.x), double(t.y), double(t.width), double(t.height)}
                                       : area();
  }

  void salvar(const std::string& valor) { base::rodar(store->setJanela(valor)); }

  void restaurar(std::chrono::milliseconds atraso = 700ms) {
    zerezi::OpcoesDaGuardaJanela o;
    o.atraso = atraso;
    base::rodar(zerezi::_restaurarJanela(*store, o));
    teste::girar(150ms);
  }

  std::unique_ptr<teste::VistaDeTeste> vista;
};

TEST_F(GeometriaDaJanela, ThePluginReportsAndAppliesBoundsAndDisplays) {
  auto& g = GerenciadorDeJanelas::instance();
  base::rodar(g.definirLimites({120, 80, 700, 500}));
  ASSERT_TRUE(chegouA({120, 80, 700, 500}));
  EXPECT_EQ(base::rodar(g.limites()), (Retangulo{120, 80, 700, 500}));
  EXPECT_TRUE(base::rodar(g.estaVisivel()));

  auto telas = base::rodar(g.telas(2000ms));
  ASSERT_EQ(telas.size(), 1u);
  EXPECT_EQ(telas[0].area, area());
  EXPECT_TRUE(telas[0].principal);
  EXPECT_EQ(telas[0].escala, 1.0);

  base::rodar(g.ocultar());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(vista->janela())));
  base::rodar(g.mostrar());
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(vista->janela())));

  base::rodar(g.definirTitulo("Outro título"));
  EXPECT_STREQ(gtk_window_get_title(vista->janela()), "Outro título");
}

TEST_F(GeometriaDaJanela, PreventCloseTurnsTheCloseRequestIntoAnEvent) {
  auto& g = GerenciadorDeJanelas::instance();
  int pedidos = 0;
  auto id = g.adicionarOuvinte([&](EventoDaJanela e) { pedidos += e == EventoDaJanela::pedidoDeFechar; });
  base::rodar(g.definirImpedirFechamento(true));
  gtk_window_close(vista->janela());
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos == 1; }));
  EXPECT_FALSE(vista->destruida());

  base::rodar(g.definirImpedirFechamento(false));
  gtk_window_close(vista->janela());
  EXPECT_TRUE(teste::esperarAte([&] { return vista->destruida(); }));
  EXPECT_EQ(pedidos, 1);
  g.removerOuvinte(id);
}

TEST_F(GeometriaDaJanela, SavedBoundsAreApplied) {
  salvar(R"({"max":false,"l":800.0,"a":600.0,"x":100.0,"y":50.0})");
  restaurar();
  EXPECT_TRUE(chegouA({100, 50, 800, 600})) << "got " << atual().x << "," << atual().y;
  EXPECT_NE(zerezi::guardaDaJanela(), nullptr);
}

TEST_F(GeometriaDaJanela, WithoutAPositionOnlyTheSizeIsApplied) {
  // Both sizes fit a 1024 × 768 screen at this place, so nothing is clamped.
  base::rodar(GerenciadorDeJanelas::instance().definirLimites({200, 100, 640, 480}));
  ASSERT_TRUE(chegouA({200, 100, 640, 480}));
  salvar(R"({"max":false,"l":780,"a":620})");
  restaurar();
  EXPECT_TRUE(chegouA({200, 100, 780, 620}));
}

TEST_F(GeometriaDaJanela, APositionOffEveryDisplayIsBroughtBack) {
  const Retangulo util = areaUtil();
  ASSERT_GE(util.largura, 800);
  ASSERT_GE(util.altura, 600);
  // Well past the display's bottom-right corner, whatever its size.
  const double x = util.x + util.largura + 3000, y = util.y + util.altura + 3000;
  salvar(nlohmann::json{{"max", false}, {"l", 800}, {"a", 600}, {"x", x}, {"y", y}}.dump());
  restaurar();
  // Pushed back into that corner: on 1920 × 1080, at 1120, 480.
  const Retangulo esperado{util.x + util.largura - 800, util.y + util.altura - 600, 800, 600};
  EXPECT_TRUE(chegouA(esperado)) << "got " << atual().x << "," << atual().y << " for " << esperado.x << ","
                                 << esperado.y;
}

TEST_F(GeometriaDaJanela, InvalidSavedGeometryLeavesTheWindowAndStillInstallsTheGuard) {
  const char* casos[] = {
      R"({"max":false,"l":0,"a":600,"x":10,"y":10})",
      R"({"max":false,"l":800,"a":-5,"x":10,"y":10})",
      R"({"max":false,"l":20000,"a":600,"x":10,"y":10})",
      R"({"max":false,"l":"800","a":600})",
      R"({"max":false,"a":600})",
      "não é json",
  };
  base::rodar(GerenciadorDeJanelas::instance().definirLimites({40, 30, 640, 480}));
  ASSERT_TRUE(chegouA({40, 30, 640, 480}));
  for (const char* caso : casos) {
    SCOPED_TRACE(caso);
    zerezi::soltarGuardaDaJanela();
    salvar(caso);
    restaurar();
    EXPECT_EQ(atual(), (Retangulo{40, 30, 640, 480}));
    EXPECT_NE(zerezi::guardaDaJanela(), nullptr);
  }
}

TEST_F(GeometriaDaJanela, ABurstOfMovesSavesOnceAfterTheLastOne) {
  restaurar(300ms);
  ASSERT_NE(zerezi::guardaDaJanela(), nullptr);
  std::vector<std::string> gravados;
  zerezi::guardaDaJanela()->aoGravar = [&](const std::string& v) { gravados.push_back(v); };

  for (int i = 1; i <= 5; ++i) {
    gtk_window_move(vista->janela(), 100 + i * 20, 60 + i * 10);
    teste::girar(80ms);
  }
  ASSERT_TRUE(chegouA({200, 110, atual().largura, atual().altura}));
  EXPECT_TRUE(gravados.empty()) << "saved during the burst";
  ASSERT_TRUE(teste::esperarAte([&] { return !gravados.empty(); }, 2000ms));
  teste::girar(400ms);
  ASSERT_EQ(gravados.size(), 1u);

  auto salvo = nlohmann::json::parse(store->janela().value_or("{}"));
  EXPECT_EQ(salvo["max"], false);
  EXPECT_EQ(salvo["x"], 200.0);
  EXPECT_EQ(salvo["y"], 110.0);
  EXPECT_EQ(salvo["l"].get<double>(), atual().largura);
  EXPECT_TRUE(salvo["x"].is_number_float());
}

} // namespace
