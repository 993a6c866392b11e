#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "base/tarefa.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "tests/comum/laco.hpp"

namespace {

// A real window made full screen by GTK; the test plays the window manager
// only by naming the active window on the root, as xprop then reads it.
struct TelaCheia : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }
  void TearDown() override {
    XDeleteProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False));
    XSync(x, False);
    for (GtkWidget* j : janelas) gtk_widget_destroy(j);
  }
  Window janela(bool cheia) {
    GtkWidget* j = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(j), "Zerezi");
    if (cheia) gtk_window_fullscreen(GTK_WINDOW(j));
    gtk_widget_show(j);
    janelas.push_back(j);
    teste::esperarAte([&] { return gtk_widget_get_mapped(j); });
    XSync(x, False);
    return GDK_WINDOW_XID(gtk_widget_get_window(j));
  }
  void ativar(Window w) {
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
    XSync(x, False);
  }
  static bool cheia() { return base::rodar(zerezi::_telaCheiaLinux()); }
  Display* x = nullptr;
  std::vector<GtkWidget*> janelas;
};

TEST_F(TelaCheia, OnlyTheActiveWindowInFullScreenCounts) {
  EXPECT_FALSE(cheia()) << "no active window named";
  const Window cheiaAtras = janela(true);
  EXPECT_FALSE(cheia()) << "full screen, but not in front";
  const Window comum = janela(false);
  ativar(comum);
  EXPECT_FALSE(cheia()) << "in front, not full screen";
  ativar(cheiaAtras);
  EXPECT_TRUE(cheia());
  ativar(0);
  EXPECT_FALSE(cheia()) << "0x0 names no window";
  // A window gone since the manager named it.
  const Window velha = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(x, velha);
  ativar(velha);
  EXPECT_FALSE(cheia());
}

} // namespace
