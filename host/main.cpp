#include <gio/gio.h>

#include "host/aplicacao.hpp"

int main(int argc, char** argv) {
  g_autoptr(MyApplication) app = host::my_application_new(&zerezi_app_core_main);
  return g_application_run(G_APPLICATION(app), argc, argv);
}
