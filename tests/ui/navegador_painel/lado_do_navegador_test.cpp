// The chat page's browser side follows the workbench's browser panel and
// the open conversation: each conversation its own session, kept while
// another one shows.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/paineis_da_bancada.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/lado_do_navegador.hpp"

namespace {

using teste::achar;
using zerezi::AreaTrabalho;
using zerezi::Navegadores;
using zerezi::nucleo;
using zerezi::Painel;

class LadoDoNavegador : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    auto& area = AreaTrabalho::instance();
    area.conversaAtual = [this]() -> std::optional<std::string> {
      return nucleo(*estado).current ? std::optional<std::string>(nucleo(*estado).current->id()) : std::nullopt;
    };
    area.modoCodigo = [this] { return codigo; };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 700);
    gtk_container_add(GTK_CONTAINER(janela), zerezi::LadoDoNavegador(*estado, gtk_label_new("mensagens")));
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    auto& area = AreaTrabalho::instance();
    area.conversaAtual = {};
    area.modoCodigo = {};
    EstadoTeste::TearDown();
  }
  void mostrarConversa(const zerezi::Conversation& c) {
    nucleo(*estado).current = c;
    nucleo(*estado).notifyListeners();
  }
  bool mostrado() {
    GtkWidget* lado = achar(janela, "lado-do-navegador");
    return lado && gtk_widget_get_visible(lado) && achar(lado, "navegador_painel");
  }
  std::size_t abasNaTela() {
    return teste::todos(janela, [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "navegador-painel-aba") == 0; })
        .size();
  }

  bool codigo = true;
  GtkWidget* janela = nullptr;
};

TEST_F(LadoDoNavegador, TheBrowserPanelOpensBesideTheChatAndFollowsTheOpenConversation) {
  const zerezi::Conversation ca = gravarConversa("A", 1000, "proj");
  const zerezi::Conversation cb = gravarConversa("B", 1000, "proj");
  const std::string a = ca.id(), b = cb.id();
  mostrarConversa(ca);
  EXPECT_FALSE(mostrado());
  auto& area = AreaTrabalho::instance();
  area.abrirPainelEm(Painel::navegador);
  ASSERT_TRUE(mostrado());
  Navegadores::instance().de(a).criarAba();
  EXPECT_EQ(abasNaTela(), 2u);

  mostrarConversa(cb);
  EXPECT_FALSE(mostrado()) << "B keeps its own layout";
  area.abrirPainelEm(Painel::navegador);
  ASSERT_TRUE(mostrado());
  EXPECT_EQ(abasNaTela(), 1u) << "B's own session";

  mostrarConversa(ca);
  EXPECT_TRUE(mostrado());
  EXPECT_EQ(abasNaTela(), 2u) << "A's tabs were kept";

  area.abrirPainelEm(Painel::navegador);
  EXPECT_FALSE(mostrado());
  codigo = false;
  area.abrirPainelEm(Painel::navegador);
  EXPECT_TRUE(mostrado()) << "every conversation may have its browser, code mode or not";
  Navegadores::instance().descartar(a);
  Navegadores::instance().descartar(b);
}

} // namespace
