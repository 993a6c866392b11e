// The chat page's terminal dock follows the workbench layout and the open
// conversation.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/doca_do_terminal.hpp"
#include "ui/terminal/terminal_view.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using zerezi::AreaTrabalho;
using zerezi::nucleo;

class DocaDoChat : public teste::EstadoTeste {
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
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, 600);
    gtk_container_add(GTK_CONTAINER(janela), zerezi::DocaDoTerminal(*estado, gtk_label_new("mensagens")));
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    auto& area = AreaTrabalho::instance();
    area.conversaAtual = {};
    area.modoCodigo = {};
    auto fechar = zerezi::Terminais::instance().fecharTodos();
    base::rodar(std::move(fechar));
    EstadoTeste::TearDown();
  }
  void abrirConversa(const std::string& titulo) {
    nucleo(*estado).current = gravarConversa(titulo, 1000, "proj");
    nucleo(*estado).notifyListeners();
  }
  // The conversation whose terminal the dock shows, or "" when it is closed.
  std::string naDoca() {
    GtkWidget* doca = achar(janela, "doca-do-terminal");
    if (!doca || !gtk_widget_get_visible(doca)) return "";
    GtkWidget* v = achar(doca, "terminal-view");
    zerezi::Terminal* t = v ? zerezi::terminal_view::terminalDe(v) : nullptr;
    return t ? zerezi::Terminais::instance().idDe(*t).value_or("?") : "?";
  }

  bool codigo = true;
  GtkWidget* janela = nullptr;
};

TEST_F(DocaDoChat, OpensWithTheDockOfACodeConversationAndFollowsTheOpenOne) {
  abrirConversa("A");
  const std::string a = nucleo(*estado).current->id();
  EXPECT_EQ(naDoca(), "");
  auto& area = AreaTrabalho::instance();
  area.alternarDoca();
  EXPECT_EQ(naDoca(), a);

  abrirConversa("B");
  const std::string b = nucleo(*estado).current->id();
  // Each conversation keeps its own layout: B's dock is closed until opened.
  EXPECT_EQ(naDoca(), "");
  area.alternarDoca();
  EXPECT_EQ(naDoca(), b);

  codigo = false;
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(naDoca(), "") << "a plain chat has no terminal";
  codigo = true;
  area.alternarDoca();
  EXPECT_EQ(naDoca(), "");
}

} // namespace
