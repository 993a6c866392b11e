// Start and stop of the local API server.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <stdexcept>

#include "base/sinal.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api_interno.hpp"

namespace zerezi {

namespace servidor_api_ciclo {

void escutarEm(SoupServer* s, const std::string& ip, int porta) {
  GInetAddress* a = g_inet_address_new_from_string(ip.c_str());
  GSocketAddress* sa = g_inet_socket_address_new(a, static_cast<guint16>(porta));
  g_object_unref(a);
  GError* erro = nullptr;
  const bool ok = soup_server_listen(s, sa, static_cast<SoupServerListenOptions>(0), &erro);
  g_object_unref(sa);
  if (!ok) {
    std::string m = erro != nullptr ? erro->message : "could not listen";
    g_clear_error(&erro);
    throw std::runtime_error(m);
  }
}

int portaOuvida(SoupServer* s) {
  int porta = 0;
  GSList* lista = soup_server_get_listeners(s);
  for (GSList* l = lista; l != nullptr; l = l->next) {
    GSocketAddress* sa = g_socket_get_local_address(G_SOCKET(l->data), nullptr);
    if (sa != nullptr) {
      porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(sa));
      g_object_unref(sa);
    }
  }
  g_slist_free(lista);
  return porta;
}

} // namespace servidor_api_ciclo

void ServidorApiLocal::Interno::descartar() {
  parado = true;
  chave.clear();
  for (GIOStream* c : conexoesSse) g_io_stream_close(c, nullptr, nullptr);
  for (GCancellable* c : clientes) g_cancellable_cancel(c);
  if (servidor != nullptr) {
    soup_server_disconnect(servidor);
    g_object_unref(std::exchange(servidor, nullptr));
  }
}

namespace servidor_api_interno {

base::Tarefa<void> ligar(std::shared_ptr<ServidorApiLocal::Interno> d, ConfigServidorApi config) {
  if (d->usado || d->ligando || d->parado || d->servidor != nullptr) throw std::logic_error("Server already used");
  d->usado = true;
  d->ligando = true;
  SoupServer* s = soup_server_new(nullptr, nullptr);
  try {
    // Never the wildcard: loopback, and on exposure this computer's private
    // addresses only, so no public interface ever listens.
    servidor_api_ciclo::escutarEm(s, "127.0.0.1", config.porta());
    const int porta = servidor_api_ciclo::portaOuvida(s);
    if (config.exporNaRede()) {
      for (const auto& ip : enderecosPrivadosDoPc()) servidor_api_ciclo::escutarEm(s, ip, porta);
    }
    d->porta = porta;
  } catch (...) {
    soup_server_disconnect(s);
    g_object_unref(s);
    d->ligando = false;
    throw;
  }
  if (d->parado) {
    soup_server_disconnect(s);
    g_object_unref(s);
    d->ligando = false;
    co_return;
  }
  d->config.emplace(std::move(config));
  d->chave = ServidorApiLocal::gerarChave();
  d->servidor = s;
  instalar(d, s);
  d->avisar();
  d->ligando = false;
  co_return;
}

base::Tarefa<void> desligar(std::shared_ptr<ServidorApiLocal::Interno> d) {
  if (d->desligando) {
    auto espera = d->desligado;
    co_await espera->esperar();
    co_return;
  }
  d->desligando = true;
  d->desligado = std::make_shared<base::Sinal>();
  auto sinal = d->desligado;
  d->parado = true;
  SoupServer* s = std::exchange(d->servidor, nullptr);
  d->chave.clear();
  for (GIOStream* c : d->conexoesSse) g_io_stream_close(c, nullptr, nullptr);
  for (GCancellable* c : d->clientes) g_cancellable_cancel(c);
  if (s != nullptr) {
    soup_server_disconnect(s);
    g_object_unref(s);
  }
  try {
    if (d->pararMotores) {
      auto p = d->pararMotores();
      co_await std::move(p);
    }
  } catch (...) {
    // the pool still closes below
  }
  try {
    if (d->modelos) {
      auto f = d->modelos->fechar();
      co_await std::move(f);
    }
  } catch (...) {
  }
  d->registros.clear();
  if (!d->mudancasFechadas) {
    d->mudancas.notifyListeners();
    d->mudancasFechadas = true;
  }
  sinal->disparar();
}

} // namespace servidor_api_interno

} // namespace zerezi
