#include "base/endereco_https.hpp"

#include <glib.h>

namespace base {

bool enderecoHttpsComHost(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host;
  g_uri_unref(uri);
  return ok;
}

} // namespace base
