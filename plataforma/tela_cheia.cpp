#include "plataforma/tela_cheia.hpp"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zerezi::plataforma {

namespace {

// The property's items of 32-bit format, or nothing.
template <typename Fn>
void lerPropriedadeX(Display* x, Window janela, Atom propriedade, Atom tipo, long maximo, Fn&& usar) {
  Atom tipoLido = None;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  if (XGetWindowProperty(x, janela, propriedade, 0, maximo, False, tipo, &tipoLido, &formato, &n, &resto, &dados) ==
          Success &&
      dados && tipoLido == tipo && formato == 32)
    usar(reinterpret_cast<unsigned long*>(dados), n);
  if (dados) XFree(dados);
}

} // namespace

bool janelaAtivaEmTelaCheia() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Atom ativa = XInternAtom(x, "_NET_ACTIVE_WINDOW", True);
  const Atom estado = XInternAtom(x, "_NET_WM_STATE", True);
  const Atom cheia = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", True);
  if (ativa == None || estado == None || cheia == None) return false;
  Window janela = None;
  // The window may go away between the two reads.
  gdk_x11_display_error_trap_push(display);
  lerPropriedadeX(x, DefaultRootWindow(x), ativa, XA_WINDOW, 1, [&](unsigned long* v, unsigned long n) {
    if (n == 1) janela = static_cast<Window>(v[0]);
  });
  bool r = false;
  if (janela != None)
    lerPropriedadeX(x, janela, estado, XA_ATOM, 64, [&](unsigned long* v, unsigned long n) {
      for (unsigned long i = 0; i < n; ++i)
        if (static_cast<Atom>(v[i]) == cheia) r = true;
    });
  gdk_x11_display_error_trap_pop_ignored(display);
  return r;
}

} // namespace zerezi::plataforma
