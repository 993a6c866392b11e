// Runs a local API server exposed to one allowed address, for a test that
// places it in a network namespace. Prints "<port> <key>" once listening and
// stops when its standard input closes.
#include <glib.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "base/tarefa.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"

int main(int argc, char** argv) {
  using namespace zerezi;
  if (argc != 3) return 2;
  auto iniciar = [](ModeloApiLocal) -> base::Tarefa<DestinoApiLocal> { throw falhas_api::backendUnavailable(); };
  auto pool = std::make_shared<ModelosApiLocal>(iniciar, std::vector<ModeloApiLocal>{{"gen"}}, 1, 1);
  ServidorApiLocal servidor([]() -> base::Tarefa<void> { co_return; }, pool);
  base::rodar(servidor.ligar(ConfigServidorApi({argv[2]}, std::atoi(argv[1]), true)));
  std::printf("%d %s\n", servidor.porta(), servidor.chave().c_str());
  std::fflush(stdout);
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  GIOChannel* entrada = g_io_channel_unix_new(0);
  g_io_add_watch(entrada, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), [](GIOChannel* c, GIOCondition, gpointer l) -> gboolean {
    char b[64];
    gsize n = 0;
    if (g_io_channel_read_chars(c, b, sizeof b, &n, nullptr) != G_IO_STATUS_NORMAL || n == 0) {
      g_main_loop_quit(static_cast<GMainLoop*>(l));
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }, laco);
  g_main_loop_run(laco);
  base::rodar(servidor.desligar());
  g_io_channel_unref(entrada);
  g_main_loop_unref(laco);
  return 0;
}
