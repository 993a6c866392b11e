// The main process that the desktop mascot's test kills: starts the mascot
// from the bundle given, writes the mascot's pid into the folder given, and
// keeps beating until it is killed.
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/tarefa.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/registros.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "usage: mae_do_mascote <bundle> <folder>\n");
    return 2;
  }
  const std::string bundle = argv[1], pasta = argv[2];
  auto& m = zerezi::MascoteDesktop::instance();
  m.executavel = bundle + "/desktop_host";
  m.pasta = pasta;
  m.ambiente = {{"XDG_DATA_HOME", pasta}, {"HOME", pasta}, {"NO_AT_BRIDGE", "1"}};
  zerezi::Dazudir d;
  d.id = "d1";
  d.nome = "Bit";
  base::rodar(m.atualizar(zerezi::HumorDaDazudir::neutro, d, false));
  if (!base::rodar(m.ligar(true))) return 1;
  std::ofstream(pasta + "/pid") << m.pid();
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(laco);
  return 0;
}
