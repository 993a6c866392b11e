// The floating mascot over a real chat-page stand-in, with the account's
// presence settings.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/flutuante.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/dazudirs/desenho/janela_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/chat_page.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

TEST(MascoteFlutuanteLayout, BoxAndBalloonStayInsideTheArea) {
  using mascote_flutuante::balao;
  using mascote_flutuante::caixa;
  struct Caso {
    double w, h;
    bool direita;
    mascote_flutuante::Posicao desloc, esperada;
  };
  const Caso casos[] = {
      {800, 600, true, {0, 0}, {704, 504}},       {800, 600, false, {0, 0}, {0, 504}},
      {800, 600, true, {-200, -100}, {504, 404}}, {800, 600, true, {500, 500}, {704, 504}},
      {800, 600, true, {-5000, -5000}, {0, 0}},   {80, 60, true, {0, 0}, {0, 0}},
  };
  for (const auto& c : casos) {
    const auto p = caixa(c.w, c.h, c.direita, c.desloc);
    EXPECT_EQ(p.x, c.esperada.x);
    EXPECT_EQ(p.y, c.esperada.y);
  }
  auto b = balao(800, {704, 504});
  EXPECT_EQ(b.esquerda, 610);
  EXPECT_EQ(b.largura, 190);
  EXPECT_TRUE(b.acima);
  b = balao(800, {10, 40});
  EXPECT_EQ(b.esquerda, 0);
  EXPECT_FALSE(b.acima) << "a box near the top has its balloon under it";
  b = balao(80, {0, 0});
  EXPECT_EQ(b.largura, 80);
  EXPECT_EQ(b.esquerda, 0);
}

struct Flutuante : teste::EstadoTeste {
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    auto& m = DazudirsEstado::instance();
    m.usar({.contaAtual = [this] { return conta; }});
    m.dazudirs = {dazudir("d1", "Bit"), dazudir("d2", "Nina")};
    m.seguirMouse = true;
    m.modoMascote = "app";
    PresencaDasDazudirs::instance().esquecer();
    m.notifyListeners();
  }
  void TearDown() override {
    auto& m = DazudirsEstado::instance();
    m.dazudirs.clear();
    m.usar({});
    m.notifyListeners();
    PresencaDasDazudirs::instance().esquecer();
    teste::EstadoTeste::TearDown();
  }
  void presenca(const std::string& id, ModoDePresenca modo) {
    base::rodar(PresencaDasDazudirs::instance().definir(conta, id, {.modo = modo}));
  }
  std::string conta = "conta-1";
};

TEST_F(Flutuante, TheCompanionSetToFloatSitsInTheCornerAndMovesOnlyOnceUnpinned) {
  presenca("d1", ModoDePresenca::conversa);
  presenca("d2", ModoDePresenca::app);
  GtkWidget* f = MascoteFlutuante(
      *estado, gtk_label_new("conteúdo"), [] { return std::optional<std::string>("d1"); },
      [](const Dazudir& d) {
        GtkWidget* b = gtk_label_new(("Alerta de " + d.nome).c_str());
        gtk_widget_set_name(b, "balao-de-teste");
        gtk_widget_set_size_request(b, -1, 40);
        return b;
      });
  Janela j(f, 800, 600);
  ASSERT_EQ(mascote_flutuante::dazudirMostrada(f), "d2") << "d1 stays in its conversation";
  GtkWidget* balao = teste::achar(f, "balao-de-teste");
  ASSERT_TRUE(balao);
  EXPECT_EQ(teste::textoDe(balao), "Alerta de Nina");
  auto retanguloDoBalao = [&] {
    int x = -1, y = -1;
    gtk_widget_translate_coordinates(balao, f, 0, 0, &x, &y);
    return std::tuple(x, y, gtk_widget_get_allocated_width(balao), gtk_widget_get_allocated_height(balao));
  };
  EXPECT_EQ(retanguloDoBalao(), std::tuple(610, 504 - 4 - 40, 190, 40)) << "above the box";
  GtkWidget* caixa = teste::achar(f, "mascote-flutuante");
  ASSERT_TRUE(caixa);
  auto ondeEsta = [&] {
    int x = -1, y = -1;
    gtk_widget_translate_coordinates(caixa, f, 0, 0, &x, &y);
    return std::pair(x, y);
  };
  EXPECT_EQ(ondeEsta(), std::pair(704, 504));
  teste::fotografar(j.janela, "ZEREZI_FOTOS_DO_MASCOTE", "flutuante.png");
  GtkWidget* toque = teste::achar(f, "mascote-flutuante-toque");
  EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(toque))), "Nina");

  mascote_flutuante::arrastar(f, -300, -300);
  EXPECT_EQ(mascote_flutuante::posicaoDaCaixa(f)->x, 704) << "pinned";

  GtkWidget* pino = teste::achar(f, "mascote-flutuante-pino");
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(pino)), "Desafixar mascote");
  EXPECT_EQ(teste::controlesMalNomeados(f), std::vector<std::string>{});
  gtk_button_clicked(GTK_BUTTON(pino));
  teste::esvaziar();
  EXPECT_FALSE(PresencaDasDazudirs::instance().ler(conta, "d2").fixada);
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(pino)), "Fixar mascote");

  mascote_flutuante::arrastar(f, -300, -450);
  EXPECT_TRUE(teste::esperarAte([&] { return ondeEsta() == std::pair(404, 54); }, 2000ms))
      << ondeEsta().first << "," << ondeEsta().second;
  EXPECT_EQ(retanguloDoBalao(), std::tuple(310, 154, 190, 40)) << "under a box near the top";
  // A real press, move and release on the mascot drags it by the pointer's way.
  auto botao = [&](GdkEventType tipo, double xr, double yr) {
    GdkEvent* e = gdk_event_new(tipo);
    GdkWindow* janela = gtk_widget_get_window(toque);
    if (tipo == GDK_MOTION_NOTIFY) {
      e->motion.window = GDK_WINDOW(g_object_ref(janela));
      e->motion.x_root = xr;
      e->motion.y_root = yr;
      e->motion.state = GDK_BUTTON1_MASK;
    } else {
      e->button.window = GDK_WINDOW(g_object_ref(janela));
      e->button.button = 1;
      e->button.x_root = xr;
      e->button.y_root = yr;
    }
    gtk_widget_event(toque, e);
    gdk_event_free(e);
  };
  botao(GDK_BUTTON_PRESS, 1000, 1000);
  botao(GDK_MOTION_NOTIFY, 1020, 1010);
  botao(GDK_MOTION_NOTIFY, 1050, 1030);
  botao(GDK_BUTTON_RELEASE, 1050, 1030);
  EXPECT_TRUE(teste::esperarAte([&] { return ondeEsta() == std::pair(454, 84); }, 2000ms))
      << ondeEsta().first << "," << ondeEsta().second;

  mascote_flutuante::arrastar(f, -100000, 100000);
  auto p = mascote_flutuante::posicaoDaCaixa(f);
  EXPECT_EQ(p->x, 0);
  EXPECT_EQ(p->y, 504);

  // Another companion puts the box back in its corner.
  presenca("d1", ModoDePresenca::app);
  teste::esvaziar();
  EXPECT_EQ(mascote_flutuante::dazudirMostrada(f), "d1");
  EXPECT_EQ(mascote_flutuante::posicaoDaCaixa(f)->x, 704);
}

TEST_F(Flutuante, OnlyTheContentShowsSignedOutWithMascotsOffOrWhenEveryoneStaysInItsConversation) {
  GtkWidget* f = MascoteFlutuante(*estado, gtk_label_new("conteúdo"), [] { return std::nullopt; });
  Janela j(f, 800, 600);
  EXPECT_EQ(mascote_flutuante::dazudirMostrada(f), "");
  presenca("d2", ModoDePresenca::sistema);
  EXPECT_EQ(mascote_flutuante::dazudirMostrada(f), "d2");
  presenca("d1", ModoDePresenca::app);
  EXPECT_EQ(mascote_flutuante::dazudirMostrada(f), "d1") << "the first candidate, without a chosen one";

  DazudirsEstado::instance().modoMascote = "desligado";
  DazudirsEstado::instance().notifyListeners();
  EXPECT_EQ(mascote_flutuante::dazudirMostrada(f), "");
  DazudirsEstado::instance().modoMascote = "app";
  conta.clear();
  DazudirsEstado::instance().notifyListeners();
  EXPECT_EQ(mascote_flutuante::dazudirMostrada(f), "");
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(f, "mascote-flutuante")));
  EXPECT_EQ(teste::controlesMalNomeados(f), std::vector<std::string>{}) << "hidden controls are named too";
}

TEST_F(Flutuante, TheGazeTargetFollowsThePointerAtMostEvery66MsAndClearsWhenItLeaves) {
  presenca("d1", ModoDePresenca::app);
  GtkWidget* conteudo = gtk_label_new("conteúdo");
  GtkWidget* f = MascoteFlutuante(*estado, conteudo, [] { return std::nullopt; });
  Janela j(f, 800, 600);
  OlharDaDazudir* olhar = OlharDaDazudir::de(conteudo);
  ASSERT_TRUE(olhar);
  EXPECT_EQ(olhar->alvo(), std::nullopt);

  OlharDaDazudir::observar(conteudo, {10, 20});
  OlharDaDazudir::observar(conteudo, {30, 40});
  OlharDaDazudir::observar(conteudo, {50, 60});
  EXPECT_EQ(olhar->alvo(), (PontoDaDazudir{10, 20}));
  EXPECT_TRUE(teste::esperarAte([&] { return olhar->alvo() == PontoDaDazudir{50, 60}; }, 3s));

  GdkEvent* saida = gdk_event_new(GDK_LEAVE_NOTIFY);
  saida->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(j.janela)));
  saida->crossing.detail = GDK_NOTIFY_NONLINEAR;
  gtk_widget_event(j.janela, saida);
  gdk_event_free(saida);
  EXPECT_EQ(olhar->alvo(), std::nullopt) << "the mascot looks ahead once the pointer is gone";

  // A real motion event anywhere in the window, in window coordinates.
  teste::girar(80ms);
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(j.janela), &ox, &oy);
  GdkEvent* movimento = gdk_event_new(GDK_MOTION_NOTIFY);
  movimento->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(j.janela)));
  movimento->motion.x = 100;
  movimento->motion.y = 200;
  movimento->motion.x_root = ox + 100;
  movimento->motion.y_root = oy + 200;
  gdk_event_set_device(movimento, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(movimento);
  gdk_event_free(movimento);
  EXPECT_EQ(olhar->alvo(), (PontoDaDazudir{100, 200}));

  DazudirsEstado::instance().seguirMouse = false;
  teste::girar(80ms);
  OlharDaDazudir::observar(conteudo, {10, 20});
  EXPECT_EQ(olhar->alvo(), (PontoDaDazudir{100, 200})) << "not followed with the switch off";
  DazudirsEstado::instance().seguirMouse = true;
}

TEST_F(Flutuante, TheMainChatPageCarriesTheFloatingMascotAndAFloatingChatWindowDoesNot) {
  Projetos::instance().usar(*store);
  presenca("d1", ModoDePresenca::app);
  GtkWidget* pagina = ChatPage(*estado);
  Janela j(pagina, 1100, 700);
  GtkWidget* f = teste::achar(pagina, "mascote-flutuante-area");
  ASSERT_TRUE(f);
  EXPECT_EQ(mascote_flutuante::dazudirMostrada(f), "d1");
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
  teste::fotografar(j.janela, "ZEREZI_FOTOS_DO_MASCOTE", "chat.png");

  GtkWidget* outra = ChatPage(*estado, FormaDoChat::flutuante);
  Janela k(outra, 600, 500);
  EXPECT_EQ(teste::achar(outra, "mascote-flutuante-area"), nullptr);
}

TEST_F(Flutuante, ANarrowWindowPutsTheBoxAtTheLeftEdge) {
  presenca("d1", ModoDePresenca::app);
  GtkWidget* f = MascoteFlutuante(*estado, gtk_label_new(""), [] { return std::nullopt; });
  gtk_widget_set_size_request(f, 80, 300);
  Janela j(f, 80, 300);
  EXPECT_EQ(mascote_flutuante::posicaoDaCaixa(f)->x, 0);
}

} // namespace
} // namespace zerezi
