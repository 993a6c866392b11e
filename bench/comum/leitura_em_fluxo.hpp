#pragma once
// One streamed HTTP answer read to its end, for the benchmarks that set a
// streamed answer beside the same answer read another way.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"

namespace bancada {

struct LeituraEmFluxo {
  double primeiro = 0; // ms to the first chunk
  double total = 0;    // ms to the end
  int pedacos = 0;
};

// POSTs `corpo` (JSON) with the bearer `chave` and reads the answer whole.
inline base::Tarefa<LeituraEmFluxo> lerEmFluxo(SoupSession* s, std::string url, std::string chave,
                                              std::string corpo) {
  using Relogio = std::chrono::steady_clock;
  const auto ms = [](Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  SoupMessage* m = soup_message_new("POST", url.c_str());
  const std::string aut = "Bearer " + chave;
  soup_message_headers_replace(soup_message_get_request_headers(m), "Authorization", aut.c_str());
  GBytes* b = g_bytes_new(corpo.data(), corpo.size());
  soup_message_set_request_body_from_bytes(m, "application/json", b);
  g_bytes_unref(b);
  LeituraEmFluxo r;
  const auto t0 = Relogio::now();
  auto res = co_await base::gio([s, m](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    soup_session_send_async(s, m, G_PRIORITY_DEFAULT, c, cb, d);
  });
  GInputStream* in = soup_session_send_finish(s, res, nullptr);
  if (in == nullptr) throw std::runtime_error("request failed");
  for (;;) {
    auto rr = co_await base::gio([in](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_bytes_async(in, 65536, G_PRIORITY_DEFAULT, c, cb, d);
    });
    GBytes* bytes = g_input_stream_read_bytes_finish(in, rr, nullptr);
    const gsize n = bytes != nullptr ? g_bytes_get_size(bytes) : 0;
    if (bytes != nullptr) g_bytes_unref(bytes);
    if (n == 0) break;
    if (r.pedacos++ == 0) r.primeiro = ms(Relogio::now() - t0);
  }
  r.total = ms(Relogio::now() - t0);
  g_object_unref(in);
  g_object_unref(m);
  co_return r;
}

} // namespace bancada
