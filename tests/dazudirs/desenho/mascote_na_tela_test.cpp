// The mascot component, the live mascot and the floating mascot in real
// windows, with the bundle's sheets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "tests/comum/laco.hpp"
#include "tests/dazudirs/desenho/janela_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using H = HumorDaDazudir;

class MascoteNaTela : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", TRUE, nullptr);
    auto& m = DazudirsEstado::instance();
    m.usar({.contaAtual = [this] { return conta; }});
    m.dazudirs = {dazudir("d1", "Bit"), dazudir("d2", "Nina")};
    m.seguirMouse = true;
    m.modoMascote = "app";
    m.notifyListeners();
  }
  void TearDown() override {
    auto& m = DazudirsEstado::instance();
    m.dazudirs.clear();
    m.usar({});
    m.notifyListeners();
  }
  std::string conta = "conta-1";
};

TEST_F(MascoteNaTela, GazeChangesShowAtMostEvery66MsAndTheLastOneWins) {
  GtkWidget* m = mascoteDaDazudir({.tipo = "cor", .id = "x", .cor = "#FF0000"}, H::neutro, DirecaoDaDazudir::S, 64,
                                  {0.2, std::numeric_limits<double>::quiet_NaN()});
  g_object_ref_sink(m);
  EXPECT_EQ(mascote::olharMostrado(m), (PontoDaDazudir{0.2, 0}));
  const gint64 inicio = g_get_monotonic_time();
  for (int i = 1; i <= 10; ++i) mascote::definirOlhar(m, {i / 10.0, -5});
  EXPECT_EQ(mascote::olharMostrado(m), (PontoDaDazudir{0.1, -1})) << "the first change shows at once";
  teste::girar(20ms);
  // Only while the 66 ms have surely not passed: a loaded machine can stall.
  if (g_get_monotonic_time() - inicio < 50000) {
    EXPECT_EQ(mascote::olharMostrado(m), (PontoDaDazudir{0.1, -1})) << "the rest wait for the 66 ms";
  }
  EXPECT_TRUE(teste::esperarAte([&] { return mascote::olharMostrado(m) == PontoDaDazudir{1, -1}; }, 3s));
  mascote::definirOlhar(m, {std::numeric_limits<double>::infinity(), 0.5});
  EXPECT_TRUE(teste::esperarAte([&] { return mascote::olharMostrado(m) == PontoDaDazudir{0, 0.5}; }, 3s));
  gtk_widget_destroy(m);
  g_object_unref(m);
}

TEST_F(MascoteNaTela, ASpriteMascotShowsTheFrameOfItsMoodAndGazeOnceItsSheetsLoad) {
  GtkWidget* m = mascoteDaDazudir({}, H::neutro, DirecaoDaDazudir::S, 128);
  Janela j(m, 200, 200);
  ASSERT_TRUE(teste::esperarAte([&] { return !mascote::quadroMostrado(m).empty(); }));
  EXPECT_EQ(mascote::quadroMostrado(m), "expressao_neutro");
  teste::fotografar(j.janela, "ZEREZI_FOTOS_DO_MASCOTE", "sprite.png");
  struct Passo {
    H humor;
    PontoDaDazudir olhar;
    const char* quadro;
  };
  const Passo passos[] = {{H::neutro, {1, 0}, "olhar_L"},
                          {H::neutro, {0, -1}, "olhar_N"},
                          {H::feliz, {0, -1}, "expressao_feliz"},
                          {H::bocejando, {}, "expressao_bocejo"}};
  for (const auto& p : passos) {
    mascote::definirHumor(m, p.humor);
    teste::girar(70ms);
    mascote::definirOlhar(m, p.olhar);
    EXPECT_EQ(mascote::quadroMostrado(m), p.quadro);
  }
}

TEST_F(MascoteNaTela, LooksWithoutSheetsAreDrawnAndAClickOrKeyPats) {
  int toques = 0;
  const AparenciaDaDazudir aparencias[] = {{.tipo = "cor", .id = "bit"},
                                           {.tipo = "personagem", .id = "gota"},
                                           {.tipo = "mascote", .id = "nao-existe"},
                                           {.tipo = "mascote", .id = "../dazudirs/bit"}};
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  std::vector<GtkWidget*> ms;
  for (const auto& a : aparencias) {
    ms.push_back(mascoteDaDazudir(a, H::feliz, DirecaoDaDazudir::S, 60, {}, [&] { ++toques; }));
    gtk_box_pack_start(GTK_BOX(caixa), ms.back(), FALSE, FALSE, 0);
  }
  Janela j(caixa, 300, 100);
  teste::girar(300ms);
  teste::fotografar(j.janela, "ZEREZI_FOTOS_DO_MASCOTE", "desenhados.png");
  for (auto* m : ms) EXPECT_EQ(mascote::quadroMostrado(m), "") << "drawn, not a sheet frame";

  GdkEvent* soltar = gdk_event_new(GDK_BUTTON_RELEASE);
  soltar->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(ms[0])));
  soltar->button.button = 1;
  gtk_widget_event(ms[0], soltar);
  gdk_event_free(soltar);
  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(ms[1])));
  tecla->key.keyval = GDK_KEY_Return;
  gtk_widget_event(ms[1], tecla);
  gdk_event_free(tecla);
  EXPECT_EQ(toques, 2);
  EXPECT_TRUE(gtk_widget_get_can_focus(ms[0]));
}

TEST_F(MascoteNaTela, ObservingTellsTheNearestCarrierOrItsFollowOperation) {
  GtkWidget* fora = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* folha = gtk_label_new("x");
  gtk_container_add(GTK_CONTAINER(fora), dentro);
  gtk_container_add(GTK_CONTAINER(dentro), folha);
  g_object_ref_sink(fora);
  OlharDaDazudir::observar(folha, {1, 1}); // no carrier: nothing
  auto& semSeguir = OlharDaDazudir::colocar(fora);
  OlharDaDazudir::observar(folha, {3, 4});
  EXPECT_EQ(semSeguir.alvo(), (PontoDaDazudir{3, 4}));
  std::optional<PontoDaDazudir> seguido;
  auto& comSeguir = OlharDaDazudir::colocar(dentro, [&](PontoDaDazudir p) { seguido = p; });
  EXPECT_EQ(OlharDaDazudir::de(folha), &comSeguir);
  OlharDaDazudir::observar(folha, {7, 8});
  EXPECT_EQ(seguido, (PontoDaDazudir{7, 8}));
  EXPECT_EQ(comSeguir.alvo(), std::nullopt);
  EXPECT_EQ(semSeguir.alvo(), (PontoDaDazudir{3, 4}));
  gtk_widget_destroy(fora);
  g_object_unref(fora);
}

TEST_F(MascoteNaTela, TheLiveMascotLooksAtTheCarriersPointUnlessFollowingIsOff) {
  GtkWidget* fixo = gtk_fixed_new();
  auto& olhar = OlharDaDazudir::colocar(fixo);
  GtkWidget* vivo = mascoteVivoDaDazudir(dazudir("d1", "Bit"), 100);
  gtk_fixed_put(GTK_FIXED(fixo), vivo, 450, 250); // centre (500, 300)
  Janela j(fixo, 800, 600);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(vivo));
  ASSERT_EQ(g_list_length(filhos), 1u);
  GtkWidget* m = GTK_WIDGET(filhos->data);
  g_list_free(filhos);
  EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(m))), "Bit");

  struct Caso {
    PontoDaDazudir ponteiro;
    PontoDaDazudir olhar;
  };
  for (const Caso& c : {Caso{{680, 300}, {1, 0}}, Caso{{590, 390}, {0.5, 0.5}}, Caso{{500, 300}, {0, 0}}}) {
    teste::girar(70ms);
    olhar.definirAlvo(c.ponteiro);
    EXPECT_TRUE(teste::esperarAte([&] { return mascote::olharMostrado(m) == c.olhar; }, 3s))
        << c.ponteiro.x << "," << c.ponteiro.y;
  }
  DazudirsEstado::instance().seguirMouse = false;
  DazudirsEstado::instance().notifyListeners();
  teste::girar(70ms);
  olhar.definirAlvo(PontoDaDazudir{680, 300});
  teste::girar(100ms);
  EXPECT_EQ(mascote::olharMostrado(m), (PontoDaDazudir{0, 0}));

  // Mascots off, or signed out: nothing shows.
  DazudirsEstado::instance().modoMascote = "desligado";
  DazudirsEstado::instance().notifyListeners();
  filhos = gtk_container_get_children(GTK_CONTAINER(vivo));
  EXPECT_EQ(g_list_length(filhos), 0u);
  g_list_free(filhos);
  DazudirsEstado::instance().modoMascote = "app";
  conta.clear();
  DazudirsEstado::instance().notifyListeners();
  filhos = gtk_container_get_children(GTK_CONTAINER(vivo));
  EXPECT_EQ(g_list_length(filhos), 0u);
  g_list_free(filhos);
}

} // namespace
} // namespace zerezi
