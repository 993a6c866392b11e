#include "plataforma/uris_de_arquivos.hpp"

#include <glib.h>

namespace plataforma {

std::vector<std::string> caminhosDeUris(char** uris) {
  std::vector<std::string> r;
  for (char** u = uris; u && *u; ++u) {
    gchar* caminho = g_filename_from_uri(*u, nullptr, nullptr);
    if (caminho && *caminho) r.emplace_back(caminho);
    g_free(caminho);
  }
  return r;
}

} // namespace plataforma
