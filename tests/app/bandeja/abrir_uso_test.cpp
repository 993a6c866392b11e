// "Uso e limites" of the tray: the usage page goes into the layout beside the
// chat when there is one, otherwise it is pushed, never twice at a time.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "tests/comum/navegador_de_teste.hpp"

namespace {

class NavegadorQueEmpilha : public teste::NavegadorDeTeste {
public:
  void empilhar(GtkWidget* pagina) override {
    g_object_ref_sink(pagina);
    paginas.push_back(pagina);
  }
  std::vector<GtkWidget*> paginas;
};

class AbrirUsoDaBandeja : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    auto& g = zerezi::ganchosDaBandeja();
    g.criarPaginaDeUso = [this] {
      ++criadas;
      return gtk_label_new("uso");
    };
    g.layoutEmUso = [this] { return layout; };
    g.abrirTelaNoLayout = [this](const std::string& id, GtkWidget* pagina) {
      noLayout.push_back(id);
      g_object_ref_sink(pagina);
      gtk_widget_destroy(pagina);
      g_object_unref(pagina);
    };
  }
  void TearDown() override {
    zerezi::Navegador::definirRaiz(nullptr);
    auto& g = zerezi::ganchosDaBandeja();
    g.criarPaginaDeUso = nullptr;
    g.layoutEmUso = nullptr;
    g.abrirTelaNoLayout = nullptr;
  }

  int criadas = 0;
  bool layout = false;
  std::vector<std::string> noLayout;
};

TEST_F(AbrirUsoDaBandeja, PushedOnceWhileOpenAndAgainOnceClosed) {
  zerezi::_abrirUsoDaBandeja();
  EXPECT_EQ(criadas, 0) << "no window to open it in";

  NavegadorQueEmpilha nav;
  zerezi::Navegador::definirRaiz(&nav);
  zerezi::_abrirUsoDaBandeja();
  zerezi::_abrirUsoDaBandeja();
  ASSERT_EQ(nav.paginas.size(), 1u);
  EXPECT_EQ(criadas, 1);

  gtk_widget_destroy(nav.paginas[0]);
  g_object_unref(nav.paginas[0]);
  zerezi::_abrirUsoDaBandeja();
  ASSERT_EQ(nav.paginas.size(), 2u);
  gtk_widget_destroy(nav.paginas[1]);
  g_object_unref(nav.paginas[1]);
}

TEST_F(AbrirUsoDaBandeja, TheLayoutBesideTheChatTakesItWhenInUse) {
  NavegadorQueEmpilha nav;
  zerezi::Navegador::definirRaiz(&nav);
  layout = true;
  zerezi::_abrirUsoDaBandeja();
  EXPECT_EQ(noLayout, (std::vector<std::string>{"uso"}));
  EXPECT_TRUE(nav.paginas.empty());
}

} // namespace
