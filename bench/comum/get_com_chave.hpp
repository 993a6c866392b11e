#pragma once
// The staff benchmarks' reference fetch: one blocking GET with a bearer key,
// the body as text (empty when nothing came back), for the bare parse the
// page's time is set against.
#include <libsoup/soup.h>

#include <string>

namespace bancada {

inline std::string getComChave(const std::string& url, const std::string& chave) {
  std::string corpo;
  SoupSession* s = soup_session_new();
  SoupMessage* m = soup_message_new("GET", url.c_str());
  soup_message_headers_append(soup_message_get_request_headers(m), "Authorization", ("Bearer " + chave).c_str());
  if (GBytes* b = soup_session_send_and_read(s, m, nullptr, nullptr)) {
    gsize n = 0;
    const char* d = static_cast<const char*>(g_bytes_get_data(b, &n));
    corpo.assign(d, n);
    g_bytes_unref(b);
  }
  g_object_unref(m);
  g_object_unref(s);
  return corpo;
}

} // namespace bancada
