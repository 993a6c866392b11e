#pragma once
// A private session bus for a test program's GTK tests.
#include <gio/gio.h>

#include <string>

namespace teste {

// Brings the bus up before anything looks the session bus up (once per
// process); the private bus unsets DISPLAY, which the windows need back.
inline GTestDBus* subirBarramentoPrivado() {
  std::string tela = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";
  GTestDBus* b = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(b);
  if (!tela.empty()) g_setenv("DISPLAY", tela.c_str(), TRUE);
  return b;
}

inline void descerBarramentoPrivado(GTestDBus*& b) {
  if (!b) return;
  g_test_dbus_down(b);
  g_clear_object(&b);
}

} // namespace teste
