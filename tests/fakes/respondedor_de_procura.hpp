#pragma once
// A device sharing a folder, as discovery sees it: a UDP socket on loopback
// that answers every datagram with a script of replies, some of them from a
// second loopback address. Runs on the thread-default main context.
#include <gio/gio.h>

#include <string>
#include <vector>

namespace fakes {

class RespondedorDeProcura {
public:
  RespondedorDeProcura() : socket_(ligar("127.0.0.1")), outro_(ligar("127.0.0.2")) {
    g_socket_set_blocking(socket_, FALSE);
    fonte_ = g_socket_create_source(socket_, G_IO_IN, nullptr);
    g_source_set_callback(fonte_, G_SOURCE_FUNC(+[](GSocket* s, GIOCondition, gpointer d) -> gboolean {
                            static_cast<RespondedorDeProcura*>(d)->atender(s);
                            return G_SOURCE_CONTINUE;
                          }),
                          this, nullptr);
    g_source_attach(fonte_, g_main_context_get_thread_default());
  }
  ~RespondedorDeProcura() {
    g_source_destroy(fonte_);
    g_source_unref(fonte_);
    g_socket_close(socket_, nullptr);
    g_socket_close(outro_, nullptr);
    g_object_unref(socket_);
    g_object_unref(outro_);
  }
  RespondedorDeProcura(const RespondedorDeProcura&) = delete;
  RespondedorDeProcura& operator=(const RespondedorDeProcura&) = delete;

  // The port the probes must go to.
  int porta() const {
    GSocketAddress* a = g_socket_get_local_address(socket_, nullptr);
    const int p = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(a));
    g_object_unref(a);
    return p;
  }

  std::vector<std::string> recebidos;        // every datagram, as it came
  std::vector<std::string> respostas;        // sent from 127.0.0.1
  std::vector<std::string> respostasDoOutro; // sent from 127.0.0.2

private:
  static GSocket* ligar(const char* endereco) {
    GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
    GInetAddress* a = g_inet_address_new_from_string(endereco);
    GSocketAddress* sa = g_inet_socket_address_new(a, 0);
    g_socket_bind(s, sa, FALSE, nullptr);
    g_object_unref(sa);
    g_object_unref(a);
    return s;
  }
  void atender(GSocket* s) {
    char buf[512];
    GSocketAddress* de = nullptr;
    const gssize n = g_socket_receive_from(s, &de, buf, sizeof buf, nullptr, nullptr);
    if (n < 0) return;
    recebidos.emplace_back(buf, static_cast<std::size_t>(n));
    for (const auto& r : respostas) g_socket_send_to(socket_, de, r.data(), r.size(), nullptr, nullptr);
    for (const auto& r : respostasDoOutro) g_socket_send_to(outro_, de, r.data(), r.size(), nullptr, nullptr);
    g_object_unref(de);
  }

  GSocket* socket_;
  GSocket* outro_;
  GSource* fonte_ = nullptr;
};

} // namespace fakes
