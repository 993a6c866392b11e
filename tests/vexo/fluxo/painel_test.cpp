#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "vexo/relatar_page.hpp"
#include "vexo/relatos.hpp"

namespace {

// A root navigator whose window is one overlay, as the application's view.
class NavegadorDoPainel : public zerezi::Navegador {
public:
  NavegadorDoPainel() {
    janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    sobre_ = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobre_), gtk_label_new("página"));
    gtk_container_add(GTK_CONTAINER(janela_), sobre_);
  }
  ~NavegadorDoPainel() override { gtk_widget_destroy(janela_); }
  GtkWindow* janela() const override { return GTK_WINDOW(janela_); }
  bool temTelaAtual() const override { return true; }
  GtkWidget* sobreposicao() const override { return sobre_; }
  void empilhar(GtkWidget*) override {}
  void desempilhar() override {}
  void substituir(GtkWidget*) override {}
  void voltarAoPrimeiro() override {}

private:
  GtkWidget* janela_;
  GtkWidget* sobre_;
};

class PainelDoRelato : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    // The language refresh asks a service that has no list: nothing changes.
    g_setenv("ZEREZI_RELATOS_URL", servico.endereco().c_str(), TRUE);
    navegador = std::make_unique<NavegadorDoPainel>();
    zerezi::Navegador::definirRaiz(navegador.get());
  }
  void TearDown() override {
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    teste::esvaziar();
    g_unsetenv("ZEREZI_RELATOS_URL");
    teste::EstadoTeste::TearDown();
  }

  void mostrar(int largura) {
    GtkWidget* j = GTK_WIDGET(navegador->janela());
    gtk_window_resize(GTK_WINDOW(j), largura, 700);
    gtk_widget_show_all(j);
    ASSERT_TRUE(
        teste::esperarAte([&] { return gtk_widget_get_allocated_width(navegador->sobreposicao()) == largura; }));
  }

  // Opens the flow the way a button does; `fim` is set once it completes.
  void abrir(bool& fim) {
    base::disparar(
        [](zerezi::AppState* e, bool* f) -> base::Tarefa<void> {
          auto t = zerezi::RelatarPage::abrirEEsperar(zerezi::Navegador::raiz(), e);
          co_await std::move(t);
          *f = true;
        }(estado.get(), &fim),
        "abrir o relato");
  }

  GtkWidget* raiz() const { return navegador->sobreposicao(); }
  int paineis() const {
    return int(teste::todos(raiz(), [](GtkWidget* w) {
                 return g_strcmp0(gtk_widget_get_name(w), "vexo:painel") == 0;
               }).size());
  }

  fakes::ServicoDeConta servico;
  std::unique_ptr<NavegadorDoPainel> navegador;
};

TEST_F(PainelDoRelato, AbreUmaVezSoNaDireitaEFechaPelaBarreira) {
  mostrar(1000);
  bool primeiro = false, segundo = false;
  abrir(primeiro);
  ASSERT_TRUE(teste::esperarAte([&] { return paineis() == 1 && zerezi::VexoRelatos::aberto(); }));
  abrir(segundo);
  ASSERT_TRUE(teste::esperarAte([&] { return segundo; })) << "the second call ends silently";
  EXPECT_EQ(paineis(), 1);
  EXPECT_FALSE(
      teste::mostraAviso(raiz(), zerezi::Idioma::texto(std::string("Não consegui registrar agora. Tenta de novo?"))));

  GtkWidget* cortina = teste::achar(raiz(), "vexo:painel");
  // At the right edge of the window.
  int x = -1, y = -1;
  ASSERT_TRUE(teste::esperarAte([&] {
    gtk_widget_translate_coordinates(cortina, raiz(), 0, 0, &x, &y);
    return gtk_widget_get_allocated_width(cortina) == 420 && x == 1000 - 420;
  })) << gtk_widget_get_allocated_width(cortina)
      << " at " << x;

  // A click on the dimmed barrier.
  GtkWidget* barreira = teste::achar(raiz(), "vexo:barreira");
  GdkEvent* clique = gdk_event_new(GDK_BUTTON_PRESS);
  clique->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(barreira)));
  clique->button.button = 1;
  gtk_widget_event(barreira, clique);
  gdk_event_free(clique);
  ASSERT_TRUE(teste::esperarAte([&] { return primeiro; }));
  EXPECT_EQ(paineis(), 0);
  EXPECT_FALSE(zerezi::VexoRelatos::aberto());
}

TEST_F(PainelDoRelato, NumaJanelaEstreitaOcupaALarguraToda) {
  EXPECT_EQ(zerezi::VexoRelatos::largura(599), 599);
  EXPECT_EQ(zerezi::VexoRelatos::largura(600), 420);
  mostrar(560);
  bool fim = false;
  abrir(fim);
  ASSERT_TRUE(teste::esperarAte([&] { return paineis() == 1; }));
  GtkWidget* cortina = teste::achar(raiz(), "vexo:painel");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(cortina) == 560; }));
  // Escape closes it, as the barrier and the close button do.
  gtk_widget_grab_focus(teste::achar(raiz(), "vexo:fechar"));
  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(navegador->janela()))));
  tecla->key.keyval = GDK_KEY_Escape;
  gdk_event_set_device(tecla, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(tecla);
  gdk_event_free(tecla);
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
}

TEST_F(PainelDoRelato, QuemEntrouSemChaveVeOAvisoENenhumPainel) {
  mostrar(1000);
  adicionarProvedorDaConta("https://conta.exemplo", "");
  entrarComo("conta-1", "Ana", "ana@exemplo.com");
  bool fim = false;
  abrir(fim);
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_EQ(paineis(), 0);
  EXPECT_FALSE(zerezi::VexoRelatos::aberto());
  EXPECT_TRUE(teste::esperarAte([&] {
    return teste::mostraAviso(GTK_WIDGET(navegador->janela()),
                              zerezi::Idioma::texto(std::string("Não consegui registrar agora. Tenta de novo?")));
  }));
}

} // namespace
