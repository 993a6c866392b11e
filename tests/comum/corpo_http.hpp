#pragma once
// The body of a plain HTTP/1.0 GET of an http:// address, fetched on a worker
// so that the loop serving it keeps running.
#include <gio/gio.h>

#include <string>

#include "base/tarefa.hpp"

namespace teste {

inline std::string corpoDoGet(const std::string& u) {
  return base::rodar([](std::string u) -> base::Tarefa<std::string> {
    auto buscar = [u] {
      GSocketClient* cliente = g_socket_client_new();
      const std::string hostPorta = u.substr(7, u.find('/', 7) - 7);
      GSocketConnection* c = g_socket_client_connect_to_host(cliente, hostPorta.c_str(), 80, nullptr, nullptr);
      std::string s;
      if (c) {
        const std::string pedido = "GET " + u.substr(u.find('/', 7)) + " HTTP/1.0\r\n\r\n";
        g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(c)), pedido.data(), pedido.size(),
                                  nullptr, nullptr, nullptr);
        char buf[4096];
        for (gssize n; (n = g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(c)), buf, sizeof buf,
                                                nullptr, nullptr)) > 0;)
          s.append(buf, static_cast<std::size_t>(n));
        g_object_unref(c);
      }
      g_object_unref(cliente);
      const auto fim = s.find("\r\n\r\n");
      return fim == std::string::npos ? std::string() : s.substr(fim + 4);
    };
    std::string r = co_await base::emTrabalhador(std::move(buscar));
    co_return r;
  }(u));
}

} // namespace teste
