#include <gtest/gtest.h>
// X11 after gtest: its macros (None, Bool) clash with gtest names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>
#include <optional>

#include "host/canal_dazudir_janela.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "tests/comum/laco.hpp"

using host::RetanguloInteiro;
using motor::Lista;
using motor::Mapa;
using motor::Resposta;
using motor::Valor;

namespace {

Valor ret(Valor x, Valor y, Valor w, Valor h) {
  return Valor(Mapa{{"x", x}, {"y", y}, {"width", w}, {"height", h}});
}

Valor regiao(Lista rects) { return Valor(Mapa{{"rects", Valor(std::move(rects))}}); }

std::string erroDe(const Valor* arg) {
  auto r = host::lerRegiaoDeEntrada(arg);
  auto* e = std::get_if<host::ErroDeRegiao>(&r);
  return e ? e->mensagem : "";
}

} // namespace

TEST(RegiaoDeEntrada, RectanglesCoverEveryTouchedPixel) {
  Valor arg = regiao({ret(10.5, 0.2, 20, 9.9), ret(-3, -2.5, 1, 1), ret(0, 0, 0.1, 0.1)});
  auto r = host::lerRegiaoDeEntrada(&arg);
  ASSERT_TRUE(std::holds_alternative<std::vector<RetanguloInteiro>>(r));
  EXPECT_EQ(std::get<0>(r), (std::vector<RetanguloInteiro>{{10, 0, 21, 11}, {-3, -3, 1, 2}, {0, 0, 1, 1}}));
}

TEST(RegiaoDeEntrada, RefusesMalformedArguments) {
  const std::string regiaoInvalida = "Invalid input region";
  const std::string retInvalido = "Invalid input rectangle";
  Lista trintaEDois(32, ret(0, 0, 1, 1));
  Lista trintaETres(33, ret(0, 0, 1, 1));
  Valor casos[][2] = {
      {Valor(), Valor(regiaoInvalida)},
      {Valor(Lista{}), Valor(regiaoInvalida)},
      {Valor(Mapa{}), Valor(regiaoInvalida)},
      {Valor(Mapa{{"rects", Valor("x")}}), Valor(regiaoInvalida)},
      {regiao(trintaETres), Valor(regiaoInvalida)},
      {regiao(trintaEDois), Valor("")},
      {regiao({}), Valor("")},
      {regiao({Valor(1)}), Valor(retInvalido)},
      {regiao({Valor(Mapa{{"x", Valor(0)}, {"y", Valor(0)}, {"width", Valor(1)}})}), Valor(retInvalido)},
      {regiao({ret(0, 0, 0, 1)}), Valor(retInvalido)},
      {regiao({ret(0, 0, 1, -1)}), Valor(retInvalido)},
      {regiao({ret(8192.5, 0, 1, 1)}), Valor(retInvalido)},
      {regiao({ret(-8192.5, 0, 1, 1)}), Valor(retInvalido)},
      {regiao({ret(-8192, 8192, 8192, 1)}), Valor("")},
      {regiao({ret(Valor("1"), 0, 1, 1)}), Valor(retInvalido)},
      {regiao({ret(std::nan(""), 0, 1, 1)}), Valor(retInvalido)},
      {regiao({ret(0, 0, INFINITY, 1)}), Valor(retInvalido)},
      {regiao({ret(0, 0, 1, 1), Valor(Mapa{})}), Valor(retInvalido)},
  };
  for (auto& c : casos) {
    EXPECT_EQ(erroDe(c[0].nulo() ? nullptr : &c[0]), c[1].texto()) << "case " << (&c - casos);
  }
}

namespace {

struct CanalDazudir : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 168, 200);
    vista = motor::vista::criar(motor::Projeto(nullptr));
    gtk_container_add(GTK_CONTAINER(janela), vista);
    gtk_widget_realize(janela);
    host::registrarCanalDazudirJanela(vista, GTK_WINDOW(janela));
    app = motor::vista::mensageiroDoApp(vista);
  }
  void TearDown() override { gtk_widget_destroy(janela); }

  Resposta chamar(const std::string& metodo, Valor arg) {
    std::optional<Resposta> r;
    motor::CanalDeMetodo c(app, "zerezi/dazudir_janela");
    c.invocar(metodo, std::move(arg), [&](Resposta x) { r = std::move(x); });
    EXPECT_TRUE(teste::esperarAte([&] { return r.has_value(); }));
    return r.value_or(Resposta::erro("sem_resposta", ""));
  }

  // The input shape as the X server holds it.
  std::vector<RetanguloInteiro> formaDeEntrada() {
    Display* d = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(janela));
    Window w = GDK_WINDOW_XID(gtk_widget_get_window(janela));
    XSync(d, False);
    int n = 0, ordem = 0;
    XRectangle* rs = XShapeGetRectangles(d, w, ShapeInput, &n, &ordem);
    std::vector<RetanguloInteiro> v;
    for (int i = 0; i < n; ++i) v.push_back({rs[i].x, rs[i].y, rs[i].width, rs[i].height});
    if (rs) XFree(rs);
    return v;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* vista = nullptr;
  motor::Mensageiro app;
};

} // namespace

TEST_F(CanalDazudir, InputRegionFollowsTheCallsAndFailuresChangeNothing) {
  ASSERT_EQ(chamar("regiaoEntrada", regiao({ret(10.5, 0.2, 20, 9.9)})).tipo, Resposta::Tipo::sucesso);
  EXPECT_EQ(formaDeEntrada(), (std::vector<RetanguloInteiro>{{10, 0, 21, 11}}));

  Resposta ruim = chamar("regiaoEntrada", regiao({ret(0, 0, 5, 5), ret(0, 0, 0, 5)}));
  EXPECT_EQ(ruim.tipo, Resposta::Tipo::erro);
  EXPECT_EQ(ruim.codigo, "regiao_invalida");
  EXPECT_EQ(ruim.mensagem, "Invalid input rectangle");
  EXPECT_EQ(formaDeEntrada(), (std::vector<RetanguloInteiro>{{10, 0, 21, 11}}));

  EXPECT_EQ(chamar("regiaoEntrada", Valor()).mensagem, "Invalid input region");

  ASSERT_EQ(chamar("regiaoEntrada", regiao({})).tipo, Resposta::Tipo::sucesso);
  EXPECT_TRUE(formaDeEntrada().empty()) << "an empty list makes the whole window click-through";
}

TEST_F(CanalDazudir, FocusCallsAndUnknownMethods) {
  gtk_window_set_accept_focus(GTK_WINDOW(janela), TRUE);
  Resposta r = chamar("transparencia", Valor());
  EXPECT_EQ(r.tipo, Resposta::Tipo::sucesso);
  EXPECT_TRUE(r.valor.nulo());
  EXPECT_FALSE(gtk_window_get_accept_focus(GTK_WINDOW(janela)));
  EXPECT_FALSE(gtk_window_get_focus_on_map(GTK_WINDOW(janela)));

  EXPECT_FALSE(gtk_widget_get_visible(janela));
  EXPECT_EQ(chamar("mostrarSemFoco", Valor(1)).tipo, Resposta::Tipo::sucesso);
  EXPECT_TRUE(gtk_widget_get_visible(janela));

  EXPECT_EQ(chamar("outra", Valor()).tipo, Resposta::Tipo::naoImplementado);
}
