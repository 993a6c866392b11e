#include "core/ferramentas/navegacao/rele_do_navegador.hpp"

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/cerca_do_navegador.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/navegacao/pagina_privado.hpp"
#include "core/ferramentas/navegacao/regra_do_navegador.hpp"

namespace zerezi {
namespace {

// The engine asks at once; a client that dawdles is no engine.
constexpr std::chrono::seconds kPrazoDoPedido{20};
constexpr guint kPrazoDaConexaoEmSegundos = 10;
constexpr std::size_t kMaximoDaCabeca = 65536;

// Replies of the protocol (RFC 1928).
enum class RespostaSocks : std::uint8_t {
  feito = 0,
  proibido = 2,
  inalcancavel = 4,
  recusada = 5,
  comandoDesconhecido = 7,
  tipoDesconhecido = 8,
};

// The client went away or spoke something else: nothing more to say.
struct FimDoPedido : std::runtime_error {
  FimDoPedido() : std::runtime_error("pedido do navegador interrompido") {}
};

struct BytesG {
  GBytes* p;
  ~BytesG() { g_bytes_unref(p); }
};

// GIO reads into bytes of its own, which a pending read keeps alive.
base::Tarefa<std::string> lerAte(GInputStream* entrada, std::size_t maximo, base::Cancelamento fim) {
  auto leitura = base::gio(
      [entrada, maximo](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        g_input_stream_read_bytes_async(entrada, maximo, G_PRIORITY_DEFAULT, c, cb, d);
      },
      fim);
  base::ResultadoGio r = co_await leitura;
  GError* erro = nullptr;
  GBytes* pedaco = g_input_stream_read_bytes_finish(entrada, r, &erro);
  g_clear_error(&erro);
  if (!pedaco) throw FimDoPedido();
  BytesG dono{pedaco};
  gsize tamanho = 0;
  const auto* dados = static_cast<const char*>(g_bytes_get_data(pedaco, &tamanho));
  if (tamanho == 0) throw FimDoPedido();
  co_return std::string(dados, tamanho);
}

base::Tarefa<std::string> lerExatos(GInputStream* entrada, std::size_t n, base::Cancelamento fim) {
  std::string lido;
  while (lido.size() < n) {
    auto pedaco = lerAte(entrada, n - lido.size(), fim);
    lido += co_await std::move(pedaco);
  }
  co_return lido;
}

// The first request on a connection, up to the end of its head; what does
// not start like an HTTP request (a TLS hello) is taken as it came.
base::Tarefa<std::string> lerCabeca(GInputStream* entrada, base::Cancelamento fim) {
  std::string lido;
  while (lido.find("\r\n\r\n") == std::string::npos) {
    if (lido.size() > kMaximoDaCabeca) throw FimDoPedido();
    auto pedaco = lerAte(entrada, 16384, fim);
    lido += co_await std::move(pedaco);
    if (!g_ascii_isalpha(lido[0])) break;
  }
  co_return lido;
}

// A WebSocket's handshake carries the page it comes from in Origin, which a
// page cannot set. The engine's fence never sees sockets, so this is where
// one on this computer is held to the page's own server.
bool socketDeOutraPagina(const std::string& cabeca, const std::string& host, int porta) {
  bool socket = false;
  std::string origem;
  std::size_t inicio = cabeca.find("\r\n");
  const std::size_t fimDaCabeca = cabeca.find("\r\n\r\n");
  while (inicio != std::string::npos && inicio < fimDaCabeca) {
    inicio += 2;
    const std::size_t fimDaLinha = cabeca.find("\r\n", inicio);
    const std::string linha = cabeca.substr(inicio, fimDaLinha - inicio);
    inicio = fimDaLinha;
    const std::size_t dois = linha.find(':');
    if (dois == std::string::npos) continue;
    gchar* nome = g_ascii_strdown(linha.substr(0, dois).c_str(), -1);
    gchar* valor = g_ascii_strdown(linha.substr(dois + 1).c_str(), -1);
    g_strstrip(valor);
    if (g_strcmp0(nome, "upgrade") == 0 && strstr(valor, "websocket")) socket = true;
    if (g_strcmp0(nome, "origin") == 0) origem = valor;
    g_free(nome);
    g_free(valor);
  }
  if (!socket) return false;
  const JuizoDoEndereco o = julgarEndereco(origem);
  return o.passo != JuizoDoEndereco::Passo::literal || o.host != host || o.porta != porta;
}

base::Tarefa<void> escrever(GOutputStream* saida, std::string dados, base::Cancelamento fim) {
  std::size_t feito = 0;
  while (feito < dados.size()) {
    BytesG resto{g_bytes_new(dados.data() + feito, dados.size() - feito)};
    auto escrita = base::gio(
        [saida, b = resto.p](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
          g_output_stream_write_bytes_async(saida, b, G_PRIORITY_DEFAULT, c, cb, d);
        },
        fim);
    base::ResultadoGio r = co_await escrita;
    GError* erro = nullptr;
    const gssize n = g_output_stream_write_bytes_finish(saida, r, &erro);
    g_clear_error(&erro);
    if (n <= 0) throw FimDoPedido();
    feito += static_cast<std::size_t>(n);
  }
}

// A reply carries a bound address; the engine reads none of it.
std::string resposta(RespostaSocks r) {
  return std::string{'\x05', static_cast<char>(r), '\x00', '\x01'} + std::string(6, '\0');
}

std::string textoDoIp(const std::string& bytes) {
  base::ObjetoG<GInetAddress> ip(g_inet_address_new_from_bytes(
      reinterpret_cast<const guint8*>(bytes.data()), bytes.size() == 4 ? G_SOCKET_FAMILY_IPV4 : G_SOCKET_FAMILY_IPV6));
  gchar* t = g_inet_address_to_string(ip.get());
  std::string r = t ? t : "";
  g_free(t);
  return r;
}

void aoTerminarEmenda(GObject*, GAsyncResult* r, gpointer) { g_io_stream_splice_finish(r, nullptr); }

base::Tarefa<void> atender(base::ObjetoG<GSocketConnection> conexao) {
  GIOStream* cliente = G_IO_STREAM(conexao.get());
  GInputStream* entrada = g_io_stream_get_input_stream(cliente);
  GOutputStream* saida = g_io_stream_get_output_stream(cliente);
  base::Cancelamento fim;
  pagina::Prazo prazo(kPrazoDoPedido, fim);
  try {
    const std::string saudacao = co_await lerExatos(entrada, 2, fim);
    if (saudacao[0] != '\x05') co_return;
    const std::string metodos = co_await lerExatos(entrada, static_cast<std::uint8_t>(saudacao[1]), fim);
    // Only the one method without a password: the engine asks for no other.
    if (metodos.find('\0') == std::string::npos) {
      co_await escrever(saida, std::string("\x05\xff", 2), fim);
      co_return;
    }
    co_await escrever(saida, std::string("\x05\x00", 2), fim);
    const std::string pedido = co_await lerExatos(entrada, 4, fim);
    if (pedido[0] != '\x05' || pedido[1] != '\x01') {
      co_await escrever(saida, resposta(RespostaSocks::comandoDesconhecido), fim);
      co_return;
    }
    const char tipo = pedido[3];
    if (tipo != '\x01' && tipo != '\x03' && tipo != '\x04') {
      co_await escrever(saida, resposta(RespostaSocks::tipoDesconhecido), fim);
      co_return;
    }
    std::size_t tamanho = tipo == '\x01' ? 4 : 16;
    if (tipo == '\x03') {
      const std::string t = co_await lerExatos(entrada, 1, fim);
      tamanho = static_cast<std::uint8_t>(t[0]);
    }
    const std::string lido = co_await lerExatos(entrada, tamanho, fim);
    const std::string host = tipo == '\x03' ? lido : textoDoIp(lido);
    const std::string p = co_await lerExatos(entrada, 2, fim);
    const int porta = static_cast<std::uint8_t>(p[0]) << 8 | static_cast<std::uint8_t>(p[1]);

    base::ObjetoG<GSocketConnectable> alvo;
    RespostaSocks falha = RespostaSocks::feito;
    try {
      auto cercado = CercaDoNavegador::destino(host, porta);
      alvo = co_await std::move(cercado);
    } catch (const RecusaDaCerca&) {
      falha = RespostaSocks::proibido;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falha = RespostaSocks::inalcancavel;
    }
    if (falha != RespostaSocks::feito) {
      co_await escrever(saida, resposta(falha), fim);
      co_return;
    }

    // To this computer (a preview server, and only what the fence admitted)
    // the first request is read before anything connects.
    const bool local = tipoDeHost(base::minusculasAscii(host)) == TipoDeHost::ipLiteral;
    std::string cabeca;
    if (local) {
      co_await escrever(saida, resposta(RespostaSocks::feito), fim);
      cabeca = co_await lerCabeca(entrada, fim);
      if (socketDeOutraPagina(cabeca, base::minusculasAscii(host), porta)) co_return;
    }

    base::ObjetoG<GSocketClient> discador(g_socket_client_new());
    // Straight to the address tested, whatever proxy the desktop names.
    g_socket_client_set_enable_proxy(discador.get(), FALSE);
    g_socket_client_set_timeout(discador.get(), kPrazoDaConexaoEmSegundos);
    auto ligar = base::gio(
        [d = discador.get(), a = alvo.get()](GCancellable* c, GAsyncReadyCallback cb, gpointer dados) {
          g_socket_client_connect_async(d, a, c, cb, dados);
        },
        fim);
    base::ResultadoGio r = co_await ligar;
    GError* erro = nullptr;
    base::ObjetoG<GSocketConnection> remoto(g_socket_client_connect_finish(discador.get(), r, &erro));
    g_clear_error(&erro);
    if (!remoto) {
      if (!local) co_await escrever(saida, resposta(RespostaSocks::recusada), fim);
      co_return;
    }
    if (local)
      co_await escrever(g_io_stream_get_output_stream(G_IO_STREAM(remoto.get())), std::move(cabeca), fim);
    else
      co_await escrever(saida, resposta(RespostaSocks::feito), fim);
    // From here the bytes only pass; the splice holds both ends until one closes.
    g_io_stream_splice_async(
        cliente, G_IO_STREAM(remoto.get()),
        static_cast<GIOStreamSpliceFlags>(G_IO_STREAM_SPLICE_CLOSE_STREAM1 | G_IO_STREAM_SPLICE_CLOSE_STREAM2),
        G_PRIORITY_DEFAULT, nullptr, aoTerminarEmenda, nullptr);
  } catch (const FimDoPedido&) {
  } catch (const base::TarefaCancelada&) {
    // The client took too long.
  }
}

gboolean aoChegar(GSocketService*, GSocketConnection* conexao, GObject*, gpointer) {
  base::disparar(atender(base::ObjetoG<GSocketConnection>::referenciar(conexao)), "atender uma conexão do navegador");
  return TRUE;
}

} // namespace

std::optional<std::string> ReleDoNavegador::endereco() {
  static const std::optional<std::string> e = []() -> std::optional<std::string> {
    GSocketService* servico = g_socket_service_new();
    base::ObjetoG<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    base::ObjetoG<GSocketAddress> pedido(g_inet_socket_address_new(loopback.get(), 0));
    GSocketAddress* ligado = nullptr;
    GError* erro = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(servico), pedido.get(), G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr, &ligado, &erro)) {
      g_message("browser relay not listening: %s", erro ? erro->message : "");
      g_clear_error(&erro);
      g_object_unref(servico);
      return std::nullopt;
    }
    base::ObjetoG<GSocketAddress> dono(ligado);
    const int porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(ligado));
    // Kept for the rest of the process, as the engine's views are.
    g_signal_connect(servico, "incoming", G_CALLBACK(aoChegar), nullptr);
    g_socket_service_start(servico);
    return "socks5://127.0.0.1:" + std::to_string(porta);
  }();
  return e;
}

} // namespace zerezi
