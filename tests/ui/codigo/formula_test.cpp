#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/codigo/codigo_realce.hpp"
#include "ui/mensagem/codigo/formula.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

bool webkitEm(const std::string& processo) {
  std::ifstream mapas("/proc/" + processo + "/maps");
  std::stringstream s;
  s << mapas.rdbuf();
  return s.str().find("libwebkit2gtk") != std::string::npos ||
         s.str().find("libjavascriptcoregtk") != std::string::npos;
}

bool webkitNoProcesso() { return webkitEm("self"); }

// The typesetter's process, a child of this one; 0 when there is none.
int compositorDeFormulas() {
  std::error_code erro;
  for (const auto& e : std::filesystem::directory_iterator("/proc", erro)) {
    const std::string nome = e.path().filename();
    if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fecha = linha.rfind(')');
    if (fecha == std::string::npos || linha.find("(zerezi_composi") == std::string::npos) continue;
    std::istringstream resto(linha.substr(fecha + 2));
    std::string estado;
    int pai = 0;
    resto >> estado >> pai;
    if (pai == getpid() && estado != "Z") return std::stoi(nome);
  }
  return 0;
}

bool webkitNoCompositor() {
  const int pid = compositorDeFormulas();
  return pid && webkitEm(std::to_string(pid));
}

struct Formulas : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  // Each case starts as the process does: no typesetter, nothing typeset.
  void TearDown() override {
    gtk_widget_destroy(janela);
    recomecarAsFormulas();
    EXPECT_TRUE(teste::esperarAte([] { return compositorDeFormulas() == 0; }, 30s)) << "the typesetter ends";
  }
  GtkWidget* mostrar(const std::string& tex, bool emBloco) {
    GtkWidget* f = Formula(tex, emBloco);
    gtk_box_pack_start(GTK_BOX(caixa), f, FALSE, FALSE, 0);
    return f;
  }
  static bool pronta(GtkWidget* f) { return gtk_widget_get_visible(achar(f, "formula_imagem")); }
  static bool recusada(GtkWidget* f) {
    return gtk_style_context_has_class(gtk_widget_get_style_context(achar(f, "formula_fonte")), "formula-recusada");
  }
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

// WebKit loads in the typesetter's own process, started by the first
// formula, and never in this one.
TEST_F(Formulas, WebKitLoadsOnlyInTheTypesettersProcessStartedByTheFirstFormula) {
  GtkWidget* codigo = BlocoDeCodigo("cpp", "int main() {}");
  gtk_box_pack_start(GTK_BOX(caixa), codigo, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  teste::girar(50ms);
  EXPECT_EQ(compositorDeFormulas(), 0) << "nothing but a formula may start the typesetter";

  GtkWidget* f = mostrar("\\frac{a}{b} + \\sqrt{x^2}", false);
  EXPECT_EQ(teste::textoDe(achar(f, "formula_fonte")), "\\frac{a}{b} + \\sqrt{x^2}") << "the source until typeset";
  ASSERT_TRUE(teste::esperarAte([&] { return pronta(f); }, 60s));
  EXPECT_TRUE(webkitNoCompositor());
  EXPECT_FALSE(webkitNoProcesso());
}

// What the process had not answered when it ended keeps its source; the
// next formula starts it again and is typeset.
TEST_F(Formulas, TheTypesetterStartsAgainAfterItsProcessEnds) {
  GtkWidget* primeira = mostrar("a^2", false);
  ASSERT_TRUE(teste::esperarAte([&] { return pronta(primeira); }, 60s));
  const int pid = compositorDeFormulas();
  ASSERT_GT(pid, 0);
  GtkWidget* perdida = mostrar("\\frac{1}{n}", true);
  gtk_widget_show_all(janela);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(teste::esperarAte([&] { return compositorDeFormulas() != pid; }, 30s));
  teste::girar(100ms);
  EXPECT_FALSE(pronta(perdida));
  EXPECT_TRUE(gtk_widget_get_visible(achar(perdida, "formula_fonte")));
  EXPECT_FALSE(recusada(perdida)) << "a typesetter that died refuses nothing";
  EXPECT_TRUE(pronta(primeira)) << "what was typeset stays";

  GtkWidget* depois = mostrar("\\sqrt{b}", false);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return pronta(depois); }, 60s));
  EXPECT_NE(compositorDeFormulas(), pid);
  EXPECT_TRUE(webkitNoCompositor());
}

// The typesetter starts after the frame, in steps; answers closed while it
// opens lose nothing but their views, and what they asked for still ends typeset.
TEST_F(Formulas, AnswersClosedWhileTheTypesetterStartsLeaveItWorking) {
  auto responder = [](const std::string& tex) {
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* f = Formula(tex, true);
    gtk_container_add(GTK_CONTAINER(janela), f);
    gtk_widget_show_all(janela);
    return std::pair{janela, f};
  };
  // Closed at once, before the plug-in is open.
  auto [primeira, f1] = responder("\\sum_{k=1}^{n} k");
  EXPECT_TRUE(gtk_widget_get_visible(achar(f1, "formula_fonte"))) << "the source while the typesetter starts";
  EXPECT_FALSE(pronta(f1));
  gtk_widget_destroy(primeira);
  // Closed once WebKit is in, while the view is being made.
  auto [segunda, f2] = responder("\\prod_{k=1}^{n} k");
  ASSERT_TRUE(teste::esperarAte(webkitNoCompositor, 60s));
  EXPECT_FALSE(pronta(f2));
  gtk_widget_destroy(segunda);

  GtkWidget* f3 = mostrar("\\sqrt[3]{y}", true);
  ASSERT_TRUE(teste::esperarAte([&] { return pronta(f3); }, 60s));
  ASSERT_TRUE(teste::esperarAte([&] { return formulasNaMemoria() == 3; }, 60s));
  // The closed answers' formulas were typeset too: shown again, they come
  // from the memory.
  GtkWidget* de1 = mostrar("\\sum_{k=1}^{n} k", true);
  GtkWidget* de2 = mostrar("\\prod_{k=1}^{n} k", true);
  gtk_widget_show_all(janela);
  EXPECT_TRUE(pronta(de1));
  EXPECT_TRUE(pronta(de2));
  EXPECT_EQ(formulasNaMemoria(), 3u);
}

TEST_F(Formulas, AFormulaBecomesAnImageOfItsOwnSizeInBothLayouts) {
  GtkWidget* naLinha = mostrar("x^2 + y^2 = z^2", false);
  GtkWidget* emBloco = mostrar("\\int_0^1 x^2\\,dx = \\frac{1}{3}", true);
  ASSERT_TRUE(teste::esperarAte([&] { return pronta(naLinha) && pronta(emBloco); }, 60s));
  EXPECT_FALSE(gtk_widget_get_visible(achar(naLinha, "formula_fonte")));
  int l1 = 0, a1 = 0, l2 = 0, a2 = 0;
  gtk_widget_get_size_request(achar(naLinha, "formula_imagem"), &l1, &a1);
  gtk_widget_get_size_request(achar(emBloco, "formula_imagem"), &l2, &a2);
  EXPECT_GT(l1, 20);
  EXPECT_GT(a1, 5);
  EXPECT_LT(a1, 80) << "an inline formula is about a line tall";
  EXPECT_GT(a2, a1) << "display math with a fraction and an integral is taller";
  EXPECT_GT(l2, 20);
  // The image that crossed from the typesetter's process holds the glyphs:
  // drawn, some pixels are opaque and most of the box stays clear.
  for (GtkWidget* f : {naLinha, emBloco}) {
    GtkWidget* area = achar(f, "formula_imagem");
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_height(area) > 5; }, 10s));
    const int l = gtk_widget_get_allocated_width(area), a = gtk_widget_get_allocated_height(area);
    ASSERT_GT(l * a, 0);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l, a);
    cairo_t* cr = cairo_create(s);
    gtk_widget_draw(area, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* p = cairo_image_surface_get_data(s);
    int tinta = 0;
    for (int y = 0; y < a; ++y)
      for (int x = 0; x < l; ++x)
        if (p[y * cairo_image_surface_get_stride(s) + x * 4 + 3] > 200) ++tinta;
    cairo_surface_destroy(s);
    EXPECT_GT(tinta, 20);
    EXPECT_LT(tinta, l * a / 2);
  }

  // The same formula again is drawn from the memory at once.
  const std::size_t antes = formulasNaMemoria();
  GtkWidget* outra = mostrar("x^2 + y^2 = z^2", false);
  gtk_widget_show_all(janela);
  EXPECT_TRUE(pronta(outra));
  EXPECT_EQ(formulasNaMemoria(), antes);
}

TEST_F(Formulas, ARefusedFormulaShowsItsSourceMuted) {
  const char* ruins[] = {"\\frac{a", "\\naoexiste{x}", "x^^2"};
  std::vector<GtkWidget*> fs;
  for (const char* tex : ruins) fs.push_back(mostrar(tex, false));
  GtkWidget* boa = mostrar("a+b", false);
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (GtkWidget* f : fs)
          if (!recusada(f)) return false;
        return pronta(boa);
      },
      60s));
  for (std::size_t i = 0; i < fs.size(); ++i) {
    EXPECT_FALSE(pronta(fs[i]));
    EXPECT_TRUE(gtk_widget_get_visible(achar(fs[i], "formula_fonte")));
    EXPECT_EQ(teste::textoDe(achar(fs[i], "formula_fonte")), ruins[i]);
  }
  EXPECT_FALSE(recusada(boa));
}

TEST_F(Formulas, TheMemoryOfTypesetFormulasIsBounded) {
  const std::size_t n = kLimiteDaMemoriaDeFormulas + 4;
  std::vector<GtkWidget*> fs;
  for (std::size_t i = 0; i < n; ++i) fs.push_back(mostrar("x_{" + std::to_string(i) + "}", false));
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (GtkWidget* f : fs)
          if (!pronta(f)) return false;
        return true;
      },
      120s));
  EXPECT_EQ(formulasNaMemoria(), kLimiteDaMemoriaDeFormulas);
  // Views keep what they draw after their entry has left the memory.
  EXPECT_TRUE(pronta(fs.front()));
}

TEST_F(Formulas, AFormulaFollowsTheApplicationsThemeWithoutFallingBackToItsSource) {
  GtkSettings* ajustes = gtk_settings_get_default();
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  GtkWidget* f = mostrar("\\alpha + \\beta", false);
  ASSERT_TRUE(teste::esperarAte([&] { return pronta(f); }, 60s));
  const std::size_t claras = formulasNaMemoria();

  g_object_set(ajustes, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  EXPECT_TRUE(pronta(f)) << "the light image stays until the dark one arrives";
  ASSERT_TRUE(teste::esperarAte([&] { return formulasNaMemoria() == claras + 1; }, 60s));
  EXPECT_TRUE(pronta(f));
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  EXPECT_EQ(formulasNaMemoria(), claras + 1) << "back to light: from the memory";
  EXPECT_TRUE(pronta(f));
}

// The typesetter's page asks nothing of the network, whatever the formula names.
TEST_F(Formulas, AFormulaNamingAnAddressMakesNoRequest) {
  GSocketService* servico = g_socket_service_new();
  GInetAddress* laco = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(laco, 0);
  GSocketAddress* efetivo = nullptr;
  ASSERT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(servico), endereco, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_TCP, nullptr, &efetivo, nullptr));
  const int porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(efetivo));
  int conexoes = 0;
  g_signal_connect(servico, "incoming", G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer n) {
                     ++*static_cast<int*>(n);
                     return FALSE;
                   }),
                   &conexoes);
  g_socket_service_start(servico);

  const std::string url = "http://127.0.0.1:" + std::to_string(porta);
  const std::string texs[] = {"\\href{" + url + "/a}{x}", "\\includegraphics[height=1em]{" + url + "/b.png}",
                              "\\url{" + url + "/c}", "\\htmlStyle{background:url(" + url + "/d)}{x}"};
  std::vector<GtkWidget*> fs;
  for (const std::string& tex : texs) fs.push_back(mostrar(tex, false));
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (GtkWidget* f : fs)
          if (!pronta(f) && !recusada(f)) return false;
        return true;
      },
      60s));
  teste::girar(300ms);
  EXPECT_EQ(conexoes, 0);

  g_socket_service_stop(servico);
  g_socket_listener_close(G_SOCKET_LISTENER(servico));
  g_object_unref(efetivo);
  g_object_unref(endereco);
  g_object_unref(laco);
  g_object_unref(servico);
}

} // namespace
