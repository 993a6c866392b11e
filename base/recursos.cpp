#include "base/recursos.hpp"

#include <glib.h>

#include <cstdlib>

namespace base {

std::string pastaDosRecursos() {
  if (const char* b = std::getenv("ZEREZI_BUNDLE"); b && *b) return std::string(b) + "/assets";
  std::string pasta = ".";
  if (gchar* exe = g_file_read_link("/proc/self/exe", nullptr)) {
    gchar* dir = g_path_get_dirname(exe);
    pasta = dir;
    g_free(dir);
    g_free(exe);
  }
  return pasta + "/assets";
}

std::string caminhoDoRecurso(std::string_view relativo) {
  return pastaDosRecursos() + "/" + std::string(relativo);
}

} // namespace base
