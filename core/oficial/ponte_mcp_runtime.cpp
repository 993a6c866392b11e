#include "core/oficial/ponte_mcp_runtime.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>
#include <sys/random.h>

#include "data/registros/valor_json.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

std::string tokenAleatorioDaPonte() {
  unsigned char bytes[32];
  std::size_t lidos = 0;
  while (lidos < sizeof bytes) {
    const ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
    if (n <= 0) throw std::runtime_error("getrandom falhou");
    lidos += static_cast<std::size_t>(n);
  }
  static const char hex[] = "0123456789abcdef";
  std::string r;
  for (unsigned char b : bytes) {
    r += hex[b >> 4];
    r += hex[b & 15];
  }
  return r;
}

// Compares without stopping at the first difference.
bool mesmoTokenDaPonte(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

void responderJsonDaPonte(SoupServerMessage* msg, unsigned status, const json& corpo) {
  const std::string texto = corpo.dump();
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, texto.data(), texto.size());
}

json resultadoDaPonte(const json& id, json resultado) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(resultado)}};
}

} // namespace

struct PonteMcpDoRuntime::Estado {
  SoupServer* servidor = nullptr;
  std::string token;
  int porta = 0;
  std::vector<FerramentaSpec> ferramentas;
  Executor executor;
  std::vector<RespostaFerramenta> respostas;
  int chamadas = 0;
  base::EscopoDeTarefas escopo;

  ~Estado() {
    if (servidor) {
      soup_server_disconnect(servidor);
      g_object_unref(servidor);
    }
  }

  base::Tarefa<void> chamar(SoupServerMessage* msg, json id, PedidoFerramenta pedido) {
    RespostaFerramenta r;
    try {
      auto executar = executor(std::move(pedido));
      r = co_await std::move(executar);
    } catch (const std::exception& x) {
      r.ok = false;
      r.texto = x.what();
    }
    respostas.push_back(r);
    json conteudo = json::array({{{"type", "text"}, {"text", r.texto}}});
    responderJsonDaPonte(msg, 200, resultadoDaPonte(id, {{"content", conteudo}, {"isError", !r.ok}}));
    soup_server_message_unpause(msg);
    g_object_unref(msg);
  }

  static void atender(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
    auto* e = static_cast<Estado*>(d);
    const char* autorizacao =
        soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
    if (!autorizacao || !mesmoTokenDaPonte(autorizacao, "Bearer " + e->token)) {
      soup_server_message_set_status(msg, 401, nullptr);
      return;
    }
    if (std::string(caminho) != "/mcp/zerezi") {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    if (std::string(soup_server_message_get_method(msg)) != "POST") {
      soup_server_message_set_status(msg, 405, nullptr);
      return;
    }
    SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
    GBytes* bytes = soup_message_body_flatten(corpo);
    gsize n = 0;
    const auto* dados = static_cast<const char*>(g_bytes_get_data(bytes, &n));
    json pedido = json::parse(dados, dados + n, nullptr, false);
    g_bytes_unref(bytes);
    if (!pedido.is_object()) {
      responderJsonDaPonte(msg, 400, {{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "parse error"}}}});
      return;
    }
    const std::string metodo = pedido.value("method", "");
    if (!pedido.contains("id")) {
      soup_server_message_set_status(msg, 202, nullptr); // a notification
      return;
    }
    const json id = pedido["id"];
    const json params = pedido.value("params", json::object());
    if (metodo == "initialize") {
      responderJsonDaPonte(msg, 200,
                           resultadoDaPonte(id, {{"protocolVersion", params.value("protocolVersion", "2025-03-26")},
                                                 {"capabilities", {{"tools", json::object()}}},
                                                 {"serverInfo", {{"name", "zerezi"}, {"version", "1"}}}}));
    } else if (metodo == "tools/list") {
      json lista = json::array();
      for (const auto& f : e->ferramentas) {
        json esquema = json::parse(f.esquema.json().dump());
        if (!esquema.is_object() || esquema.empty()) esquema = {{"type", "object"}};
        lista.push_back({{"name", f.nome}, {"description", f.descricao}, {"inputSchema", esquema}});
      }
      responderJsonDaPonte(msg, 200, resultadoDaPonte(id, {{"tools", lista}}));
    } else if (metodo == "tools/call") {
      PedidoFerramenta p;
      p.id = "runtime-mcp-" + std::to_string(e->chamadas++);
      p.nome = params.value("name", "");
      const json argumentos = params.value("arguments", json::object());
      p.argumentos = ValorJson(nlohmann::ordered_json::parse(argumentos.dump()));
      const bool conhecida = std::any_of(e->ferramentas.begin(), e->ferramentas.end(),
                                         [&](const FerramentaSpec& f) { return f.nome == p.nome; });
      if (!conhecida || !e->executor) {
        responderJsonDaPonte(msg, 200, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32602}, {"message", "unknown tool"}}}});
        return;
      }
      g_object_ref(msg);
      soup_server_message_pause(msg);
      e->escopo.disparar(e->chamar(msg, id, std::move(p)), "ferramenta da ponte MCP");
    } else if (metodo == "ping") {
      responderJsonDaPonte(msg, 200, resultadoDaPonte(id, json::object()));
    } else {
      responderJsonDaPonte(msg, 200, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32601}, {"message", "method not found"}}}});
    }
  }
};

std::unique_ptr<PonteMcpDoRuntime> PonteMcpDoRuntime::abrir(std::vector<FerramentaSpec> ferramentas, Executor executor) {
  auto e = std::make_unique<Estado>();
  e->token = tokenAleatorioDaPonte();
  e->ferramentas = std::move(ferramentas);
  e->executor = std::move(executor);
  e->servidor = soup_server_new("server-header", "zerezi", nullptr);
  soup_server_add_handler(e->servidor, nullptr, &Estado::atender, e.get(), nullptr);
  GError* erro = nullptr;
  // The IPv4 loopback only: nothing off this computer can reach the tools.
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(lo, 0);
  g_object_unref(lo);
  const bool ok = soup_server_listen(e->servidor, endereco, SoupServerListenOptions(0), &erro);
  g_object_unref(endereco);
  if (!ok) {
    std::string m = erro ? erro->message : "listen";
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  GSList* uris = soup_server_get_uris(e->servidor);
  if (uris) e->porta = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return std::unique_ptr<PonteMcpDoRuntime>(new PonteMcpDoRuntime(std::move(e)));
}

PonteMcpDoRuntime::PonteMcpDoRuntime(std::unique_ptr<Estado> e) : e_(std::move(e)) {}
PonteMcpDoRuntime::~PonteMcpDoRuntime() = default;

const std::string& PonteMcpDoRuntime::token() const { return e_->token; }

std::vector<runtime_oficial::ServidorMcpEmprestado> PonteMcpDoRuntime::servidores() const {
  return {{"zerezi_zerezi", "http://127.0.0.1:" + std::to_string(e_->porta) + "/mcp/zerezi"}};
}

std::vector<RespostaFerramenta> PonteMcpDoRuntime::retirarRespostas() { return std::exchange(e_->respostas, {}); }

void PonteMcpDoRuntime::fechar() {
  if (e_->servidor) {
    soup_server_disconnect(e_->servidor);
    g_object_unref(e_->servidor);
    e_->servidor = nullptr;
  }
}

} // namespace zerezi
