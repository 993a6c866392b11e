// MCP tool calls and tool lists through the registry's own channels.
//
// Echo: N calls of the "echo" tool of the reference server (the
// `mcp-server-everything` of scripts/install-mcp-test.sh) through
// `Mcp::executar`, over standard input/output and over HTTP on a loopback
// port, in blocks alternating with the same calls as bare JSON-RPC round
// trips to the same server program (blocking pipe or HTTP, no registry, no
// gate): medians per call and their ratio, and the permission gate's own
// part of a call.
//
// Many tools: a stand-in server (servidor_paginado.py) that lists T tools in
// pages of T/20: the connection (handshake and listing), the listing alone,
// and the offer to a model (`especsPara`), with the main loop's longest gap.
//
// Run: build/bench/mcp/mcp_bench [calls, default 500] [tools, default 2000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"

namespace {

using namespace zerezi;
using nlohmann::json;
using Relogio = std::chrono::steady_clock;

constexpr int kBloco = 50;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string citadoParaOShell(const std::string& s) {
  gchar* c = g_shell_quote(s.c_str());
  std::string r = c;
  g_free(c);
  return r;
}

json pedidoJsonRpc(int id, const std::string& metodo, json params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", std::move(params)}};
}

json paramsDoInitialize() {
  return {{"protocolVersion", "2025-06-18"},
          {"capabilities", json::object()},
          {"clientInfo", {{"name", "mcp-bench"}, {"version", "1"}}}};
}

json paramsDoEco(int i) { return {{"name", "echo"}, {"arguments", {{"message", "eco " + std::to_string(i)}}}}; }

void encerrarServidor(GSubprocess* processo) {
  if (!processo) return;
  g_subprocess_force_exit(processo);
  g_subprocess_wait(processo, nullptr, nullptr);
  g_object_unref(processo);
}

// The bare round trip over a pipe: one line out, lines in until the answer.
class RpcPorLinhas {
public:
  explicit RpcPorLinhas(const std::vector<std::string>& argv) {
    std::vector<const char*> a;
    for (const auto& s : argv) a.push_back(s.c_str());
    a.push_back(nullptr);
    processo_ = g_subprocess_newv(a.data(),
                                  static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                                G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                                G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                                  nullptr);
    if (processo_) saida_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(processo_));
  }
  ~RpcPorLinhas() {
    if (saida_) g_object_unref(saida_);
    encerrarServidor(processo_);
  }
  RpcPorLinhas(const RpcPorLinhas&) = delete;
  RpcPorLinhas& operator=(const RpcPorLinhas&) = delete;

  std::optional<json> chamar(const std::string& metodo, json params) {
    const int id = ++id_;
    if (!escrever(pedidoJsonRpc(id, metodo, std::move(params)))) return std::nullopt;
    while (char* linha = g_data_input_stream_read_line_utf8(saida_, nullptr, nullptr, nullptr)) {
      json m = json::parse(linha, nullptr, false);
      g_free(linha);
      if (m.is_object() && m.value("id", json()) == json(id)) return m;
    }
    return std::nullopt;
  }
  void avisar(const std::string& metodo) { escrever({{"jsonrpc", "2.0"}, {"method", metodo}}); }

private:
  bool escrever(const json& m) {
    if (!processo_) return false;
    const std::string texto = m.dump() + "\n";
    return g_output_stream_write_all(g_subprocess_get_stdin_pipe(processo_), texto.data(), texto.size(), nullptr,
                                     nullptr, nullptr);
  }
  GSubprocess* processo_ = nullptr;
  GDataInputStream* saida_ = nullptr;
  int id_ = 0;
};

// The bare round trip over HTTP: one blocking POST, the answer from a JSON
// body or from the event stream.
class RpcPorHttp {
public:
  explicit RpcPorHttp(std::string url) : url_(std::move(url)), sessao_(soup_session_new()) {}
  ~RpcPorHttp() { g_object_unref(sessao_); }
  RpcPorHttp(const RpcPorHttp&) = delete;
  RpcPorHttp& operator=(const RpcPorHttp&) = delete;

  std::optional<json> chamar(const std::string& metodo, json params) {
    const int id = ++id_;
    const std::string corpo = mandar(pedidoJsonRpc(id, metodo, std::move(params)));
    if (eventos_) {
      std::size_t inicio = 0;
      while (inicio < corpo.size()) {
        std::size_t fim = corpo.find('\n', inicio);
        if (fim == std::string::npos) fim = corpo.size();
        const std::string_view l(corpo.data() + inicio, fim - inicio);
        inicio = fim + 1;
        if (!l.starts_with("data:")) continue;
        json m = json::parse(l.substr(5), nullptr, false);
        if (m.is_object() && m.value("id", json()) == json(id)) return m;
      }
      return std::nullopt;
    }
    json m = json::parse(corpo, nullptr, false);
    return m.is_object() ? std::optional<json>(m) : std::nullopt;
  }
  void avisar(const std::string& metodo) { mandar({{"jsonrpc", "2.0"}, {"method", metodo}}); }

private:
  std::string mandar(const json& m) {
    SoupMessage* msg = soup_message_new("POST", url_.c_str());
    SoupMessageHeaders* h = soup_message_get_request_headers(msg);
    soup_message_headers_replace(h, "Accept", "application/json, text/event-stream");
    if (!sessaoMcp_.empty()) soup_message_headers_replace(h, "mcp-session-id", sessaoMcp_.c_str());
    if (!sessaoMcp_.empty()) soup_message_headers_replace(h, "mcp-protocol-version", "2025-06-18");
    const std::string texto = m.dump();
    GBytes* b = g_bytes_new(texto.data(), texto.size());
    soup_message_set_request_body_from_bytes(msg, "application/json", b);
    g_bytes_unref(b);
    GBytes* resposta = soup_session_send_and_read(sessao_, msg, nullptr, nullptr);
    SoupMessageHeaders* rh = soup_message_get_response_headers(msg);
    if (const char* s = soup_message_headers_get_one(rh, "mcp-session-id")) sessaoMcp_ = s;
    const char* tipo = soup_message_headers_get_content_type(rh, nullptr);
    eventos_ = tipo && std::string_view(tipo).find("event-stream") != std::string_view::npos;
    std::string r;
    if (resposta) {
      gsize n = 0;
      const auto* d = static_cast<const char*>(g_bytes_get_data(resposta, &n));
      r.assign(d ? d : "", n);
      g_bytes_unref(resposta);
    }
    g_object_unref(msg);
    return r;
  }
  std::string url_;
  SoupSession* sessao_;
  std::string sessaoMcp_;
  bool eventos_ = false;
  int id_ = 0;
};

template <typename Rpc> bool abrirCru(Rpc& rpc) {
  const auto r = rpc.chamar("initialize", paramsDoInitialize());
  if (!r || !r->contains("result")) return false;
  rpc.avisar("notifications/initialized");
  return true;
}

template <typename Rpc> int blocoCru(Rpc& rpc, int de, int n, bancada::Figura& f) {
  int certas = 0;
  for (int i = de; i < de + n; ++i) {
    const auto t0 = Relogio::now();
    const auto r = rpc.chamar("tools/call", paramsDoEco(i));
    f.somar(ms(Relogio::now() - t0));
    certas += r && r->contains("result") && r->dump().find("eco " + std::to_string(i)) != std::string::npos;
  }
  return certas;
}

base::Tarefa<int> blocoMcp(std::string nome, int de, int n, bancada::Figura& f) {
  int certas = 0;
  for (int i = de; i < de + n; ++i) {
    const auto t0 = Relogio::now();
    try {
      ValorJson argumentos(nlohmann::ordered_json{{"message", "eco " + std::to_string(i)}});
      auto chamada = Mcp::instance().executar(nome, std::move(argumentos));
      const ResultadoMcp r = co_await std::move(chamada);
      certas += r.texto.find("eco " + std::to_string(i)) != std::string::npos;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "  call %d failed: %s\n", i, e.what());
    }
    f.somar(ms(Relogio::now() - t0));
  }
  co_return certas;
}

// The permission gate's part of one call: the check and the history entry.
base::Tarefa<void> blocoDoPortao(int n, bancada::Figura& f) {
  auto& permissoes = Permissoes::instance();
  for (int i = 0; i < n; ++i) {
    const auto t0 = Relogio::now();
    co_await permissoes.exigir(Capacidade::mcp, "everything: echo {\"message\":\"eco " + std::to_string(i) + "\"}");
    co_await permissoes.anotar(Capacidade::mcp, "everything: echo", "executado pela IA");
    f.somar(ms(Relogio::now() - t0));
  }
}

// Connects a server through the registry; false (with its error) unless ready.
bool conectarNoRegistro(const ServidorMcp& s, bancada::MaiorLacuna& lacuna) {
  // The loop only turns while a task is awaited: what ran before is no gap of its.
  lacuna.ultima = Relogio::now();
  base::rodar(Mcp::instance().conectar(s));
  if (Mcp::instance().estadoDe(s) == EstadoMcp::pronto) return true;
  std::fprintf(stderr, "  %s did not connect: %s\n", s.nome.c_str(), Mcp::instance().erroDe(s).c_str());
  return false;
}

struct FiguraDeEco {
  bancada::Figura cru, mcp;
  int certas = 0;
};

// Alternating blocks, so a busy moment of the machine falls on both sides.
template <typename Rpc>
FiguraDeEco medirEco(Rpc& rpc, const ServidorMcp& s, int chamadas, bancada::MaiorLacuna& lacuna) {
  FiguraDeEco fig;
  bancada::Figura aquecimento;
  const std::string nome = "mcp__" + s.slug() + "__echo";
  blocoCru(rpc, -20, 20, aquecimento);
  lacuna.ultima = Relogio::now();
  base::rodar(blocoMcp(nome, -20, 20, aquecimento));
  for (int de = 0; de < chamadas; de += kBloco) {
    const int n = std::min(kBloco, chamadas - de);
    fig.certas += blocoCru(rpc, de, n, fig.cru);
    lacuna.ultima = Relogio::now();
    fig.certas += base::rodar(blocoMcp(nome, de, n, fig.mcp));
  }
  return fig;
}

void imprimirEco(const char* via, FiguraDeEco& f, int chamadas) {
  const double cru = f.cru.mediana(), mcp = f.mcp.mediana();
  std::printf("echo over %s: %d calls each way (%d of %d answered right)\n", via, chamadas, f.certas, 2 * chamadas);
  std::printf("  Mcp::executar:   median %.3f ms, worst %.2f ms\n", mcp, f.mcp.pior());
  std::printf("  bare JSON-RPC:   median %.3f ms, worst %.2f ms\n", cru, f.cru.pior());
  std::printf("  ratio of medians: %.2fx (goal <= 1.2x)\n", cru > 0 ? mcp / cru : 0.0);
}

int portaLivreNoLoopback() {
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* a = g_inet_socket_address_new(lo, 0);
  int porta = 0;
  if (s && g_socket_bind(s, a, FALSE, nullptr)) {
    GSocketAddress* local = g_socket_get_local_address(s, nullptr);
    porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
    g_object_unref(local);
  }
  g_object_unref(a);
  g_object_unref(lo);
  if (s) g_object_unref(s);
  return porta;
}

bool esperarPorta(int porta, int segundos) {
  GSocketClient* c = g_socket_client_new();
  bool ok = false;
  for (int i = 0; i < segundos * 20 && !ok; ++i) {
    GSocketConnection* con =
        g_socket_client_connect_to_host(c, "127.0.0.1", static_cast<guint16>(porta), nullptr, nullptr);
    ok = con != nullptr;
    if (con) g_object_unref(con);
    else g_usleep(50000);
  }
  g_object_unref(c);
  return ok;
}

// The reference server over HTTP, for the registry and the bare client alike.
struct EverythingPorHttp {
  GSubprocess* processo = nullptr;
  int porta = 0;
  explicit EverythingPorHttp(const std::string& programa) : porta(portaLivreNoLoopback()) {
    GSubprocessLauncher* l = g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    g_subprocess_launcher_setenv(l, "PORT", std::to_string(porta).c_str(), TRUE);
    processo = g_subprocess_launcher_spawn(l, nullptr, programa.c_str(), "streamableHttp", nullptr);
    g_object_unref(l);
  }
  ~EverythingPorHttp() { encerrarServidor(processo); }
  EverythingPorHttp(const EverythingPorHttp&) = delete;
  EverythingPorHttp& operator=(const EverythingPorHttp&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(porta) + "/mcp"; }
};

struct FiguraDasListas {
  bancada::Figura listar, oferecer;
  std::size_t listadas = 0, oferecidas = 0;
  // Connecting and listing; offering, which runs on the loop in one piece.
  double lacunaAoListar = 0, lacunaAoOferecer = 0;
};

base::Tarefa<void> medirListas(const ServidorMcp& s, FiguraDasListas& f, bancada::MaiorLacuna& lacuna) {
  auto& mcp = Mcp::instance();
  const std::string slug = s.slug();
  for (int i = 0; i < 5; ++i) {
    auto canal = mcp.canais.count(slug) ? mcp.canais.at(slug) : nullptr;
    if (!canal) co_return;
    const auto t0 = Relogio::now();
    auto lista = mcp._listarFerramentas(s, canal);
    f.listadas = (co_await std::move(lista)).size();
    f.listar.somar(ms(Relogio::now() - t0));
  }
  f.lacunaAoListar = lacuna.ms;
  lacuna.ms = 0;
  for (int i = 0; i < 20; ++i) {
    const auto t0 = Relogio::now();
    f.oferecidas = mcp.especsPara({slug}).size();
    f.oferecer.somar(ms(Relogio::now() - t0));
    // Back to the loop between two offers, as between two turns.
    co_await base::esperar(std::chrono::milliseconds(2));
  }
  f.lacunaAoOferecer = lacuna.ms;
}

} // namespace

int main(int argc, char** argv) {
  const int chamadas = argc > 1 ? std::atoi(argv[1]) : 500;
  const int ferramentas = argc > 2 ? std::atoi(argv[2]) : 2000;
  const std::string bin = ZEREZI_MCP_DE_TESTE;
  const std::string everything = bin + "/mcp-server-everything";
  if (!std::filesystem::exists(everything)) {
    std::printf("skipped: %s missing (scripts/install-mcp-test.sh)\n", everything.c_str());
    return 0;
  }
  bancada::Ambiente amb("mcp-bench");
  auto& mcp = Mcp::instance();
  mcp.usar(*amb.store);
  Permissoes::instance().usar(*amb.store);
  base::rodar(Permissoes::instance().definir(Capacidade::mcp, Permissao::permitir));
  bancada::MaiorLacuna lacuna;
  int falhas = 0;

  {
    ServidorMcp s;
    s.nome = "everything stdio";
    s.comando = citadoParaOShell(everything) + " stdio";
    mcp.servidores.push_back(s);
    RpcPorLinhas cru({everything, "stdio"});
    if (conectarNoRegistro(s, lacuna) && abrirCru(cru)) {
      auto f = medirEco(cru, s, chamadas, lacuna);
      imprimirEco("stdio", f, chamadas);
      falhas += 2 * chamadas - f.certas;
    } else {
      ++falhas;
    }
  }
  {
    EverythingPorHttp servidor(everything);
    ServidorMcp s;
    s.nome = "everything http";
    s.url = servidor.url();
    mcp.servidores.push_back(s);
    RpcPorHttp cru(s.url);
    if (servidor.processo && esperarPorta(servidor.porta, 20) && conectarNoRegistro(s, lacuna) && abrirCru(cru)) {
      auto f = medirEco(cru, s, chamadas, lacuna);
      imprimirEco("HTTP", f, chamadas);
      falhas += 2 * chamadas - f.certas;
    } else {
      ++falhas;
    }
  }
  std::printf("  longest loop gap during the calls: %.1f ms (goal <= 16 ms)\n", lacuna.ms);
  {
    bancada::Figura portao;
    base::rodar(blocoDoPortao(chamadas, portao));
    std::printf("  of which the permission gate (check and history entry): median %.3f ms\n", portao.mediana());
  }

  {
    ServidorMcp s;
    s.nome = "paginado";
    s.comando = "python3 " + citadoParaOShell(ZEREZI_SERVIDOR_PAGINADO) + " " + std::to_string(ferramentas) + " " +
                std::to_string(std::max(1, ferramentas / 20));
    mcp.servidores.push_back(s);
    bancada::Figura conectar;
    FiguraDasListas f;
    bancada::MaiorLacuna lacunaDasListas;
    bool pronto = true;
    for (int i = 0; i < 3 && pronto; ++i) {
      const auto t0 = Relogio::now();
      pronto = conectarNoRegistro(s, lacunaDasListas);
      conectar.somar(ms(Relogio::now() - t0));
    }
    if (pronto) {
      lacunaDasListas.ultima = Relogio::now();
      base::rodar(medirListas(s, f, lacunaDasListas));
    }
    std::printf("%d tools in 20 pages over stdio (%zu listed, %zu offered)\n", ferramentas, f.listadas, f.oferecidas);
    std::printf("  connect (handshake and list): median %.1f ms\n", conectar.mediana());
    std::printf("  list alone:                   median %.1f ms, worst %.1f ms\n", f.listar.mediana(), f.listar.pior());
    std::printf("  offer (especsPara):           median %.2f ms, worst %.2f ms\n", f.oferecer.mediana(),
                f.oferecer.pior());
    std::printf("  longest loop gap:             %.1f ms connecting and listing, %.1f ms offering (goal <= 16 ms)\n",
                f.lacunaAoListar, f.lacunaAoOferecer);
    falhas += !pronto || f.listadas != static_cast<std::size_t>(ferramentas) ||
              f.oferecidas < static_cast<std::size_t>(ferramentas);
  }

  base::rodar(mcp.fecharTodos());
  mcp.servidores.clear();
  Permissoes::instance().soltar();
  mcp.soltar();
  return falhas == 0 ? 0 : 1;
}
