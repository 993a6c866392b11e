#pragma once
// Which pages the preview window opens and which navigations it lets through.
// Plain functions over GLib's URI parser, so a test checks them without a display.
#include <glib.h>

#include <string>
#include <string_view>

namespace previa {

// Only a web page served over HTTP(S) with a real host may open the window.
inline bool urlAceitaParaAbrir(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  std::string_view esquema = g_uri_get_scheme(uri);  // always lower case
  bool aceita = host && *host && (esquema == "http" || esquema == "https");
  g_uri_unref(uri);
  return aceita;
}

// Navigations inside the window: an exact, case-sensitive prefix, so about:,
// data:, file: and mailto: links go nowhere.
inline bool navegacaoPermitida(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://");
}

} // namespace previa
