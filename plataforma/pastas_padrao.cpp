#include "plataforma/pastas_padrao.hpp"

#include <glib.h>

#include "plataforma/identidade.hpp"

namespace plataforma {

std::string pastaDeSuporteDoAplicativo() {
  std::string base;
  if (const char* xdg = g_getenv("XDG_DATA_HOME"); xdg && g_path_is_absolute(xdg)) {
    base = xdg;
  } else if (const char* casa = g_getenv("HOME"); casa && *casa) {
    base = std::string(casa) + "/.local/share";
  } else {
    return {};
  }
  return base + "/" + kIdDaAplicacao;
}

std::string pastaTemporaria() { return g_get_tmp_dir(); }

std::string pastaPessoal() {
  const char* casa = g_getenv("HOME");
  return casa && *casa ? casa : g_get_home_dir();
}

} // namespace plataforma
