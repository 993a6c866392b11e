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
    montar(600);
  }
  // The screen again, as after a restart: a new window with a new dock.
  void montar(int altura) {
    if (janela) gtk_widget_destroy(janela);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, altura);
    gtk_container_add(GTK_CONTAINER(janela), zerezi::DocaDoTerminal(*estado, gtk_label_new("mensagens")));
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    auto& area = AreaTrabalho::instance();
    area.redimensionarDoca(area.altura() - zerezi::area_trabalho::kAlturaDaDocaPadrao);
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

  // The dock's height as laid out, once the window has settled on it.
  int alturaDaDoca(int esperada) {
    GtkWidget* doca = achar(janela, "doca-do-terminal");
    teste::esperarAte([&] { return gtk_widget_get_allocated_height(doca) == esperada; }, 2000ms);
    return gtk_widget_get_allocated_height(doca);
  }
  // A drag of the handle by `dy` pixels (up is negative), as GTK applies it.
  void arrastar(int dy) {
    GtkWidget* divisao = achar(janela, "doca-do-chat");
    gtk_paned_set_position(GTK_PANED(divisao), gtk_paned_get_position(GTK_PANED(divisao)) + dy);
    teste::girar(50ms);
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

// The dock is as tall as the person left it (260 at first), within
// 140-700 however far the handle goes, and a drag outlives the screen.
TEST_F(DocaDoChat, TheDockKeepsTheHeightThePersonDraggedWithinItsLimits) {
  auto& area = AreaTrabalho::instance();
  montar(1000);
  abrirConversa("A");
  area.alternarDoca();
  EXPECT_EQ(alturaDaDoca(260), 260);

  arrastar(-100);
  EXPECT_EQ(area.altura(), 360);
  EXPECT_EQ(alturaDaDoca(360), 360);
  arrastar(-600);
  EXPECT_EQ(area.altura(), 700) << "never taller than 700";
  EXPECT_EQ(alturaDaDoca(700), 700);
  arrastar(900);
  EXPECT_EQ(area.altura(), 140) << "never shorter than 140";
  EXPECT_EQ(alturaDaDoca(140), 140);
  arrastar(-180);
  EXPECT_EQ(area.altura(), 320);

  // Kept for the person: the screen made again shows it.
  montar(1000);
  EXPECT_EQ(alturaDaDoca(320), 320);
}

} // namespace
