// The home-network road: one line per "\n" over a TCP connection.
#include <stdexcept>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <gio/gio.h>

#include "ia_local/ponte/ponte_linhas.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "ia_local/ponte/ponte_transporte_entrada.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace canal_tcp {
constexpr std::chrono::milliseconds kPrazoDeConexao{1500};
constexpr gsize kTamanhoDaLeitura = 65536;
} // namespace canal_tcp

struct CanalTcp::Interno {
  GSocketConnection* conexao = nullptr;
  std::shared_ptr<entrada_da_ponte::Entrada> entrada = std::make_shared<entrada_da_ponte::Entrada>();
  base::Cancelamento fim;
  bool fechado = false;
  LeitorDeLinhas leitor;
  std::size_t limite = ponte::kMaxLinha;
  // Bytes waiting to be written, and whether a write is in flight.
  std::string saida;
  bool escrevendo = false;

  ~Interno() {
    if (conexao) g_object_unref(conexao);
  }

  void fechar() {
    if (fechado) return;
    fechado = true;
    fim.cancelar();
    if (GSocket* s = g_socket_connection_get_socket(conexao)) g_socket_close(s, nullptr);
    entrada->fechar();
  }

  void bytes(const char* p, std::size_t n) {
    LinhasLidas lidas = lerLinhas(leitor, std::string_view(p, n), limite);
    for (auto& l : lidas.linhas) entrada->entregar(std::move(l));
    if (lidas.excedeu) fechar();
  }

  static base::Tarefa<void> ler(std::shared_ptr<Interno> d) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(d->conexao));
    while (!d->fechado) {
      GBytes* lido = nullptr;
      GError* erro = nullptr;
      try {
        auto chamada = base::gio([in](GCancellable* c, GAsyncReadyCallback cb, gpointer u) {
          g_input_stream_read_bytes_async(in, canal_tcp::kTamanhoDaLeitura, G_PRIORITY_DEFAULT, c, cb, u);
        }, d->fim);
        base::ResultadoGio r = co_await chamada;
        lido = g_input_stream_read_bytes_finish(in, r, &erro);
      } catch (const base::TarefaCancelada&) {
        break;
      }
      if (!lido) {
        g_clear_error(&erro);
        break;
      }
      gsize n = 0;
      const char* p = static_cast<const char*>(g_bytes_get_data(lido, &n));
      if (n == 0) {
        g_bytes_unref(lido);
        break; // the peer's end
      }
      if (!d->fechado) d->bytes(p, n);
      g_bytes_unref(lido);
    }
    d->fechar();
  }

  static base::Tarefa<void> escrever(std::shared_ptr<Interno> d) {
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(d->conexao));
    while (!d->fechado && !d->saida.empty()) {
      // Whatever was queued meanwhile goes in one write, in order.
      auto bloco = std::make_shared<std::string>(std::move(d->saida));
      d->saida.clear();
      bool ok = false;
      try {
        auto chamada = base::gio([out, bloco](GCancellable* c, GAsyncReadyCallback cb, gpointer u) {
          g_output_stream_write_all_async(out, bloco->data(), bloco->size(), G_PRIORITY_DEFAULT, c, cb, u);
        }, d->fim);
        base::ResultadoGio r = co_await chamada;
        ok = g_output_stream_write_all_finish(out, r, nullptr, nullptr);
      } catch (const base::TarefaCancelada&) {
      }
      if (!ok) d->fechar();
    }
    d->escrevendo = false;
  }
};

namespace canal_tcp {
// Thrown past the connect deadline.
class TempoEsgotado : public std::runtime_error {
public:
  TempoEsgotado() : std::runtime_error("connection timed out") {}
};
} // namespace canal_tcp

base::Tarefa<std::shared_ptr<CanalTcp>> CanalTcp::conectar(std::string host, int porta) {
  if (porta <= 0 || porta > 65535) throw std::runtime_error("invalid port");
  GSocketClient* cliente = g_socket_client_new();
  GSocketConnectable* alvo = g_network_address_new(host.c_str(), static_cast<guint16>(porta));
  base::Cancelamento fim;
  transporte::Prazo prazo(canal_tcp::kPrazoDeConexao, fim);
  GSocketConnection* conexao = nullptr;
  GError* erro = nullptr;
  try {
    auto chamada = base::gio([cliente, alvo](GCancellable* c, GAsyncReadyCallback cb, gpointer u) {
      g_socket_client_connect_async(cliente, alvo, c, cb, u);
    }, fim);
    base::ResultadoGio r = co_await chamada;
    conexao = g_socket_client_connect_finish(cliente, r, &erro);
  } catch (const base::TarefaCancelada&) {
    g_object_unref(alvo);
    g_object_unref(cliente);
    if (prazo.esgotado()) throw canal_tcp::TempoEsgotado();
    throw;
  }
  g_object_unref(alvo);
  g_object_unref(cliente);
  if (!conexao) {
    std::string m = erro ? erro->message : "connection failed";
    g_clear_error(&erro);
    throw std::runtime_error(m);
  }
  auto canal = std::make_shared<CanalTcp>(conexao);
  g_object_unref(conexao);
  co_return canal;
}

CanalTcp::CanalTcp(GSocketConnection* conexao) : d_(std::make_shared<Interno>()) {
  d_->conexao = G_SOCKET_CONNECTION(g_object_ref(conexao));
  if (GSocket* s = g_socket_connection_get_socket(conexao)) g_socket_set_option(s, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
  base::disparar(Interno::ler(d_), "bridge: TCP reading");
}

CanalTcp::~CanalTcp() { d_->fechar(); }

base::Tarefa<std::optional<std::string>> CanalTcp::proximaLinha() { return entrada_da_ponte::proxima(d_->entrada); }

void CanalTcp::enviar(std::string linha) {
  if (d_->fechado) return;
  d_->saida += linha;
  d_->saida += '\n';
  if (d_->escrevendo) return;
  d_->escrevendo = true;
  base::disparar(Interno::escrever(d_), "bridge: TCP writing");
}

base::Tarefa<void> CanalTcp::fechar() {
  d_->fechar();
  co_return;
}

bool CanalTcp::fechado() const { return d_->fechado; }

void CanalTcp::limitarLinhas(std::size_t caracteres) { d_->limite = caracteres; }

std::string CanalTcp::enderecoRemoto() const {
  GSocketAddress* a = g_socket_connection_get_remote_address(d_->conexao, nullptr);
  if (!a) return {};
  std::string texto;
  if (G_IS_INET_SOCKET_ADDRESS(a)) {
    gchar* t = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(a)));
    texto = t ? t : "";
    g_free(t);
  }
  g_object_unref(a);
  return texto;
}

} // namespace zerezi
