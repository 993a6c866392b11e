#pragma once
// Pages on loopback for the in-app browser's tests: each path answers a
// small page titled after it, unless a test gave the path an answer of its
// own; "/ws" also takes a WebSocket. Requests are counted, in all and by
// path, whether or not anything answered them.
#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <string>

#include "tests/fakes/cerca_aberta.hpp"

namespace teste {

class PaginasNoLoopback {
public:
  using Resposta = std::function<void(SoupServerMessage*)>;
  // On 127.0.0.1 at a free port, or on `ip` at `porta`.
  explicit PaginasNoLoopback(const char* ip = "127.0.0.1", int porta = 0)
      : servidor_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(
        servidor_, nullptr,
        +[](SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
          auto* self = static_cast<PaginasNoLoopback*>(d);
          ++self->pedidos;
          const std::string c = caminho;
          if (auto it = self->respostas.find(c); it != self->respostas.end()) return it->second(msg);
          const std::string html = "<html><head><title>Página " + c.substr(1) + "</title></head><body><p>conteúdo de " +
                                   c.substr(1) + "</p></body></html>";
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY, html.data(), html.size());
        },
        this, nullptr);
    soup_server_add_websocket_handler(
        servidor_, "/ws", nullptr, nullptr,
        +[](SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* ws, gpointer d) {
          ++static_cast<PaginasNoLoopback*>(d)->socketsAbertos;
          soup_websocket_connection_close(ws, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
        },
        this, nullptr);
    g_signal_connect(
        servidor_, "request-read", G_CALLBACK(+[](SoupServer*, SoupServerMessage* msg, gpointer d) {
          ++static_cast<PaginasNoLoopback*>(d)->porCaminho[g_uri_get_path(soup_server_message_get_uri(msg))];
        }),
        this);
    GInetAddress* endereco = g_inet_address_new_from_string(ip);
    GSocketAddress* onde = g_inet_socket_address_new(endereco, static_cast<guint16>(porta));
    soup_server_listen(servidor_, onde, static_cast<SoupServerListenOptions>(0), nullptr);
    g_object_unref(onde);
    g_object_unref(endereco);
    GSList* uris = soup_server_get_uris(servidor_);
    this->porta = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    base = std::string("http://") + ip + ":" + std::to_string(this->porta);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~PaginasNoLoopback() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }
  PaginasNoLoopback(const PaginasNoLoopback&) = delete;
  PaginasNoLoopback& operator=(const PaginasNoLoopback&) = delete;

  // Every request read, whatever its path.
  int todos() const {
    int n = 0;
    for (const auto& [caminho, vezes] : porCaminho) n += vezes;
    return n;
  }

  std::string base;
  int porta = 0;
  int pedidos = 0; // answered by a page
  int socketsAbertos = 0;
  std::map<std::string, int> porCaminho;
  std::map<std::string, Resposta> respostas;

private:
  SoupServer* servidor_;
};

// A loopback server the browser's fence lets through, as test programs may.
struct PaginasAdmitidas : PaginasNoLoopback {
  using PaginasNoLoopback::PaginasNoLoopback;
  fakes::CercaAberta aberta{base.substr(7)};
};

} // namespace teste
