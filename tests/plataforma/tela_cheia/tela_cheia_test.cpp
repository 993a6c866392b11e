#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "plataforma/tela_cheia.hpp"

namespace {

// Plays the window manager: names the active window and its state, as the
// root and window properties carry them.
struct TelaCheia : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    janela = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  }
  void TearDown() override {
    XDeleteProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False));
    XDestroyWindow(x, janela);
    XSync(x, False);
  }
  void ativar(Window w) {
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
    XSync(x, False);
  }
  void estados(std::vector<const char*> nomes) {
    std::vector<Atom> atomos;
    for (const char* n : nomes) atomos.push_back(XInternAtom(x, n, False));
    XChangeProperty(x, janela, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atomos.data()), static_cast<int>(atomos.size()));
    XSync(x, False);
  }
  Display* x = nullptr;
  Window janela = 0;
};

} // namespace

TEST_F(TelaCheia, OnlyAnActiveWindowInFullScreenStateCounts) {
  using zerezi::plataforma::janelaAtivaEmTelaCheia;
  EXPECT_FALSE(janelaAtivaEmTelaCheia()) << "no active window named";
  estados({"_NET_WM_STATE_FULLSCREEN"});
  EXPECT_FALSE(janelaAtivaEmTelaCheia()) << "full screen, but not in front";
  ativar(janela);
  EXPECT_TRUE(janelaAtivaEmTelaCheia());
  estados({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  EXPECT_FALSE(janelaAtivaEmTelaCheia()) << "maximised is not full screen";
  // A window gone since the manager named it.
  const Window velha = janela;
  janela = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(x, velha);
  ativar(velha);
  EXPECT_FALSE(janelaAtivaEmTelaCheia());
}
