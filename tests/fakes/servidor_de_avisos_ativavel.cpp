// The fake notification server as a program, for tests where the bus itself
// starts the server on first use. It serves until the bus goes away.
#include <glib.h>

#include <cstdio>
#include <stdexcept>

#include "tests/fakes/servidor_de_avisos.hpp"

int main() {
  const char* endereco = g_getenv("DBUS_STARTER_ADDRESS");
  if (!endereco) endereco = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!endereco) {
    std::fprintf(stderr, "no bus address to serve on\n");
    return 2;
  }
  try {
    fakes::ServidorDeAvisos servidor(endereco);
    // Bounded, in case nobody ever stops the bus.
    for (int i = 0; i < 1200 && !servidor.desconectado(); ++i) g_usleep(50'000);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
