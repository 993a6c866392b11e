// The HTTP channel against a loopback stand-in: the headers of the
// handshake and after it, the version fallback, event-stream answers, the
// size cap, failed statuses, empty answers and the time limit.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/core/mcp_canais/apoio_canais.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using namespace teste_mcp;
using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using zerezi::novoCanalMcp;

Json corpoJsonMcp(const PedidoAoServico& p) { return Json::parse(p.corpo); }

// Answers initialize with `versao` (and a session), notifications with 202,
// and every other request with `resultado`.
fakes::ServicoDeConta::Manipulador servidorSimplesMcp(std::string versao, Json resultado = {{"ok", true}}) {
  return [versao, resultado](const PedidoAoServico& p) {
    const Json m = corpoJsonMcp(p);
    if (!m.contains("id")) return RespostaDoServico{202, ""};
    if (m["method"] == "initialize")
      return RespostaDoServico{
          200,
          Json{{"jsonrpc", "2.0"},
               {"id", m["id"]},
               {"result", {{"protocolVersion", versao}, {"capabilities", {{"tools", Json::object()}}}}}}
              .dump(),
          {{"mcp-session-id", "sessao-1"}}};
    return RespostaDoServico{200, Json{{"jsonrpc", "2.0"}, {"id", m["id"]}, {"result", resultado}}.dump()};
  };
}

TEST(CanalHttpMcp, AfterTheHandshakeEveryPostCarriesTheSessionAndTheVersion) {
  fakes::ServicoDeConta servico;
  servico.responder("POST", "/mcp", servidorSimplesMcp("2025-06-18"));
  auto s = servidorHttp("web", servico.endereco() + "/mcp");
  s.token = "segredo";
  auto canal = novoCanalMcp(s);
  ASSERT_EQ(abrirAteOFim(*canal), "");
  EXPECT_EQ(chamarAteOFim(*canal, "tools/list", Json::object()).valor, (Json{{"ok", true}}));

  const auto& pedidos = servico.pedidos();
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_EQ(corpoJsonMcp(pedidos[0]), (Json{{"jsonrpc", "2.0"},
                                         {"id", 1},
                                         {"method", "initialize"},
                                         {"params",
                                          {{"protocolVersion", "2025-06-18"},
                                           {"capabilities", Json::object()},
                                           {"clientInfo", {{"name", "Chat Zerezi IA"}, {"version", "1.0"}}}}}}));
  EXPECT_FALSE(pedidos[0].cabecalho("mcp-session-id"));
  EXPECT_FALSE(pedidos[0].cabecalho("mcp-protocol-version"));
  EXPECT_EQ(pedidos[0].cabecalho("accept"), "application/json, text/event-stream");
  EXPECT_EQ(pedidos[0].cabecalho("authorization"), "Bearer segredo");
  EXPECT_EQ(pedidos[0].cabecalho("user-agent").value_or("").rfind("ChatZereziIA/", 0), 0u);
  EXPECT_EQ(corpoJsonMcp(pedidos[1]), (Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}));
  for (std::size_t i = 1; i < pedidos.size(); ++i) {
    EXPECT_EQ(pedidos[i].cabecalho("mcp-session-id"), "sessao-1");
    EXPECT_EQ(pedidos[i].cabecalho("mcp-protocol-version"), "2025-06-18");
  }
  EXPECT_EQ(corpoJsonMcp(pedidos[2])["id"], 2);
  fecharAteOFim(*canal);
}

TEST(CanalHttpMcp, AVersionRefusalRetriesOnceWithTheOlderVersionAndNoSession) {
  fakes::ServicoDeConta servico;
  auto simples = servidorSimplesMcp("2024-11-05");
  servico.responder("POST", "/mcp", [simples](const PedidoAoServico& p) {
    const Json m = corpoJsonMcp(p);
    if (m["method"] == "initialize" && m["params"]["protocolVersion"] == "2025-06-18")
      return RespostaDoServico{400, R"({"error":"Unsupported protocol version"})", {{"mcp-session-id", "velha"}}};
    return simples(p);
  });
  auto canal = novoCanalMcp(servidorHttp("web", servico.endereco() + "/mcp"));
  ASSERT_EQ(abrirAteOFim(*canal), "");
  EXPECT_EQ(canal->versaoProtocolo, "2024-11-05");
  ASSERT_EQ(chamarAteOFim(*canal, "tools/list", Json::object()).falha, "");
  const auto& pedidos = servico.pedidos();
  ASSERT_EQ(pedidos.size(), 4u);
  EXPECT_EQ(corpoJsonMcp(pedidos[1])["params"]["protocolVersion"], "2024-11-05");
  EXPECT_FALSE(pedidos[1].cabecalho("mcp-session-id"));
  for (const auto& p : pedidos) EXPECT_FALSE(p.cabecalho("mcp-protocol-version"));
  EXPECT_EQ(pedidos[3].cabecalho("mcp-session-id"), "sessao-1");
  fecharAteOFim(*canal);
}

TEST(CanalHttpMcp, EventStreamAnswersPassNotificationsOnAndFindTheirAnswer) {
  fakes::ServicoDeConta servico;
  auto simples = servidorSimplesMcp("2025-06-18");
  servico.responder("POST", "/mcp", [simples](const PedidoAoServico& p) {
    const Json m = corpoJsonMcp(p);
    if (m["method"] != "tools/list") return simples(p);
    std::string corpo = "event: message\ndata: " +
                        Json{{"jsonrpc", "2.0"}, {"method", "notifications/tools/list_changed"}}.dump() + "\n\n";
    corpo += "data: not json\n\n";
    corpo += "data: " + Json{{"jsonrpc", "2.0"}, {"id", 999}, {"result", {{"outra", 1}}}}.dump() + "\n\n";
    if (m["params"].contains("cursor")) {
      corpo += "data: " + Json{{"jsonrpc", "2.0"}, {"id", m["id"]}, {"result", {{"tools", Json::array()}}}}.dump() +
               "\n\n";
    }
    return RespostaDoServico{200, corpo, {{"Content-Type", "text/event-stream"}}};
  });
  auto canal = novoCanalMcp(servidorHttp("web", servico.endereco() + "/mcp"));
  std::vector<std::string> avisos;
  canal->aoAvisar = [&avisos](std::string m) { avisos.push_back(std::move(m)); };
  ASSERT_EQ(abrirAteOFim(*canal), "");

  auto achada = chamarAteOFim(*canal, "tools/list", {{"cursor", "c"}});
  EXPECT_EQ(achada.falha, "");
  EXPECT_EQ(achada.valor, (Json{{"tools", Json::array()}}));
  EXPECT_EQ(avisos, (std::vector<std::string>{"notifications/tools/list_changed"}));

  EXPECT_EQ(chamarAteOFim(*canal, "tools/list", Json::object()).falha,
            "O servidor não devolveu resposta para o pedido.");
  fecharAteOFim(*canal);
}

// A JSON answer whose body is exactly `bytes` long.
std::string respostaMcpDeTamanho(std::size_t bytes) {
  const std::string vazio = Json{{"jsonrpc", "2.0"}, {"id", 2}, {"result", {{"t", ""}}}}.dump();
  std::string r = vazio;
  r.insert(r.find("\"\"") + 1, std::string(bytes - vazio.size(), 'a'));
  return r;
}

TEST(CanalHttpMcp, FailedAndUnusualAnswers) {
  const std::string longo(300, 'x');
  struct Caso {
    const char* nome;
    RespostaDoServico resposta;
    const char* falha;
    Json valor;
  };
  const std::vector<Caso> casos = {
      {"status 500: the body cut to 200 characters", {500, longo}, nullptr, {}},
      {"202 without a body: an empty result", {202, ""}, "", Json::object()},
      {"blank body", {200, "  \n"}, "", Json::object()},
      {"the answer's error message",
       {200, R"({"jsonrpc":"2.0","id":2,"error":{"code":-1,"message":"não"}})"},
       "não",
       {}},
      {"an error without message", {200, R"({"jsonrpc":"2.0","id":2,"error":{"code":-1}})"}, R"({"code":-1})", {}},
      {"null result", {200, R"({"jsonrpc":"2.0","id":2,"result":null})"}, "", Json::object()},
      {"a result that is not an object",
       {200, R"({"jsonrpc":"2.0","id":2,"result":[1]})"},
       "O servidor MCP devolveu um resultado que não é um objeto.",
       {}},
      {"exactly 4 MiB", {200, respostaMcpDeTamanho(4194304)}, "", {}},
      {"one byte more", {200, respostaMcpDeTamanho(4194305)}, "resposta do servidor MCP passou de 4 MB", {}},
      {"a page in place of the server",
       {200, "<!doctype html>\n<html><body>Entrar</body></html>", {{"Content-Type", "text/html"}}},
       "O servidor respondeu algo que não é MCP/JSON (HTTP 200, text/html): <!doctype html> "
       "<html><body>Entrar</body></html>",
       {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fakes::ServicoDeConta servico;
    auto simples = servidorSimplesMcp("2025-06-18");
    servico.responder("POST", "/mcp", [simples, &c](const PedidoAoServico& p) {
      return corpoJsonMcp(p)["method"] == "tools/call" ? c.resposta : simples(p);
    });
    auto canal = novoCanalMcp(servidorHttp("web", servico.endereco() + "/mcp"));
    ASSERT_EQ(abrirAteOFim(*canal), "");
    auto r = chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("x"));
    if (!c.falha) {
      EXPECT_EQ(r.falha, "HTTP 500: " + longo.substr(0, 200));
    } else {
      EXPECT_EQ(r.falha, c.falha);
      if (!c.valor.is_null()) {
        EXPECT_EQ(r.valor, c.valor);
      }
    }
    if (std::string(c.nome) == "exactly 4 MiB") {
      EXPECT_GT(r.valor["t"].get<std::string>().size(), 4000000u);
    }
    fecharAteOFim(*canal);
  }
}

TEST(CanalHttpMcp, AnAddressThatIsNoMcpServerIsSaidSo) {
  fakes::ServicoDeConta servico;
  servico.responder("POST", "/mcp", RespostaDoServico{200, R"({"jsonrpc":"2.0","id":1,"result":{}})"});
  auto canal = novoCanalMcp(servidorHttp("web", servico.endereco() + "/mcp"));
  EXPECT_EQ(abrirAteOFim(*canal), "Isto não parece um servidor MCP.");
}

TEST(CanalHttpMcp, ACallPastItsLimitTimesOut) {
  fakes::ServicoDeConta servico;
  auto simples = servidorSimplesMcp("2025-06-18");
  servico.responder("POST", "/mcp", [simples](const PedidoAoServico& p) {
    auto r = simples(p);
    if (corpoJsonMcp(p)["method"] == "tools/call") r.atraso = 40 * kSegundosCurtos.segundo;
    return r;
  });
  auto s = servidorHttp("web", servico.endereco() + "/mcp");
  s.timeoutFerramentaSegundos = 10;
  auto canal = novoCanalMcp(s, kSegundosCurtos);
  ASSERT_EQ(abrirAteOFim(*canal), "");
  esperarQueExpire(*canal, "x");
  fecharAteOFim(*canal);
}

// A listening socket that never accepts, its queue already full: further
// connections get no answer at all.
class PortaSemResposta {
public:
  PortaSemResposta() : s_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(s_, 0);
    socklen_t n = sizeof a;
    ::getsockname(s_, reinterpret_cast<sockaddr*>(&a), &n);
    porta = ntohs(a.sin_port);
    for (int& c : cheios_) {
      c = ::socket(AF_INET, SOCK_STREAM, 0);
      ::fcntl(c, F_SETFL, O_NONBLOCK);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    teste::girar(std::chrono::milliseconds(100));
  }
  ~PortaSemResposta() {
    for (int c : cheios_) ::close(c);
    ::close(s_);
  }
  PortaSemResposta(const PortaSemResposta&) = delete;
  PortaSemResposta& operator=(const PortaSemResposta&) = delete;
  int porta = 0;

private:
  int s_;
  int cheios_[3] = {-1, -1, -1};
};

TEST(CanalHttpMcp, AHostThatNeverAcceptsFailsAfterTenSeconds) {
  PortaSemResposta porta;
  auto canal = novoCanalMcp(servidorHttp("web", "http://127.0.0.1:" + std::to_string(porta.porta) + "/mcp"));
  const auto antes = g_get_monotonic_time();
  EXPECT_EQ(abrirAteOFim(*canal), "O servidor MCP não aceitou a conexão em 10 segundos.");
  const auto segundos = (g_get_monotonic_time() - antes) / G_USEC_PER_SEC;
  EXPECT_GE(segundos, 9);
  EXPECT_LT(segundos, 20);
}

// Answers like servidorSimplesMcp with a new session at every initialize;
// once `reiniciado`, a request in a session of before gets `perdida`.
struct ServidorQueReiniciaMcp {
  explicit ServidorQueReiniciaMcp(RespostaDoServico p, bool todas = false) : perdida(std::move(p)), esqueceTodas(todas) {
    servico.responder("POST", "/mcp", [this](const PedidoAoServico& p) {
      const Json m = corpoJsonMcp(p);
      const auto sessao = p.cabecalho("mcp-session-id");
      if (m["method"] == "initialize") {
        ++sessoes;
        return RespostaDoServico{200,
                                 Json{{"jsonrpc", "2.0"},
                                      {"id", m["id"]},
                                      {"result", {{"protocolVersion", "2025-06-18"}, {"capabilities", Json::object()}}}}
                                     .dump(),
                                 {{"mcp-session-id", "sessao-" + std::to_string(sessoes)}}};
      }
      if (reiniciado && sessao && (esqueceTodas || *sessao == "sessao-1")) return perdida;
      if (!m.contains("id")) return RespostaDoServico{202, ""};
      return RespostaDoServico{200, Json{{"jsonrpc", "2.0"}, {"id", m["id"]}, {"result", {{"ok", true}}}}.dump()};
    });
  }
  // Method (or "resposta"), session header and protocol header of each request.
  std::vector<std::string> vistos(std::size_t desde) const {
    std::vector<std::string> r;
    const auto& pedidos = servico.pedidos();
    for (std::size_t i = desde; i < pedidos.size(); ++i) {
      const Json m = corpoJsonMcp(pedidos[i]);
      r.push_back(m.value("method", std::string("resposta")) + " " +
                  pedidos[i].cabecalho("mcp-session-id").value_or("-") + " " +
                  pedidos[i].cabecalho("mcp-protocol-version").value_or("-"));
    }
    return r;
  }
  fakes::ServicoDeConta servico;
  RespostaDoServico perdida;
  bool esqueceTodas = false;
  bool reiniciado = false;
  int sessoes = 0;
};

TEST(CanalHttpMcp, AForgottenSessionGetsOneNewHandshakeAndTheRequestAgain) {
  struct Caso {
    const char* nome;
    RespostaDoServico perdida;
    const char* falha; // none: renewed
  };
  const std::vector<Caso> casos = {
      {"404", {404, "Session not found"}, nullptr},
      {"400 naming the session",
       {400, R"({"jsonrpc":"2.0","error":{"code":-32000,"message":"Bad Request: No valid session ID provided"},"id":null})"},
       nullptr},
      {"400 for anything else", {400, "bad params"}, "HTTP 400: bad params"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ServidorQueReiniciaMcp servidor(c.perdida);
    auto canal = novoCanalMcp(servidorHttp("web", servidor.servico.endereco() + "/mcp"));
    ASSERT_EQ(abrirAteOFim(*canal), "");
    servidor.reiniciado = true;
    const std::size_t antes = servidor.servico.pedidos().size();
    auto r = chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("x"));
    if (c.falha) {
      EXPECT_EQ(r.falha, c.falha);
      EXPECT_EQ(servidor.sessoes, 1);
      continue;
    }
    EXPECT_EQ(r.falha, "");
    EXPECT_EQ(r.valor, (Json{{"ok", true}}));
    // The new handshake goes out as the first did: no session, no version.
    EXPECT_EQ(servidor.vistos(antes),
              (std::vector<std::string>{"tools/call sessao-1 2025-06-18", "initialize - -",
                                        "notifications/initialized sessao-2 2025-06-18",
                                        "tools/call sessao-2 2025-06-18"}));
    EXPECT_EQ(corpoJsonMcp(servidor.servico.pedidos().back())["id"], 4);
    EXPECT_EQ(chamarAteOFim(*canal, "tools/list", Json::object()).falha, "");
    EXPECT_EQ(servidor.sessoes, 2);
    fecharAteOFim(*canal);
  }
}

TEST(CanalHttpMcp, AServerThatForgetsEverySessionFailsAfterOneNewHandshake) {
  ServidorQueReiniciaMcp servidor({404, "Session not found"}, true);
  auto canal = novoCanalMcp(servidorHttp("web", servidor.servico.endereco() + "/mcp"));
  ASSERT_EQ(abrirAteOFim(*canal), "");
  servidor.reiniciado = true;
  EXPECT_EQ(chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("x")).falha, "HTTP 404: Session not found");
  EXPECT_EQ(servidor.sessoes, 2);
  fecharAteOFim(*canal);
}

std::string eventoMcp(const Json& j) { return "event: message\ndata: " + j.dump() + "\n\n"; }

// Requests the server makes while it works on ours used to go unanswered
// over HTTP, so a server waiting for them never answered.
TEST(CanalHttpMcp, RequestsFromTheServerOnAStreamAreAnsweredInTheSession) {
  fakes::ServicoDeConta servico;
  auto simples = servidorSimplesMcp("2025-06-18");
  std::vector<Json> respostas;
  std::vector<std::string> sessoes;
  servico.responder("POST", "/mcp", [&](const PedidoAoServico& p) {
    const Json m = corpoJsonMcp(p);
    if (!m.contains("method")) {
      respostas.push_back(m);
      sessoes.push_back(p.cabecalho("mcp-session-id").value_or(""));
      return RespostaDoServico{202, ""};
    }
    if (m["method"] != "tools/call") return simples(p);
    std::string corpo = eventoMcp({{"jsonrpc", "2.0"}, {"id", "s1"}, {"method", "ping"}});
    corpo += eventoMcp({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "elicitation/create"}, {"params", Json::object()}});
    corpo += eventoMcp({{"jsonrpc", "2.0"}, {"id", m["id"]}, {"result", {{"feito", true}}}});
    return RespostaDoServico{200, corpo, {{"Content-Type", "text/event-stream"}}};
  });
  auto canal = novoCanalMcp(servidorHttp("web", servico.endereco() + "/mcp"));
  ASSERT_EQ(abrirAteOFim(*canal), "");
  EXPECT_EQ(chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("x")).valor, (Json{{"feito", true}}));
  ASSERT_TRUE(teste::esperarAte([&] { return respostas.size() == 2; }));
  // Two answers posted at once may arrive in either order.
  if (respostas[0].value("id", Json()) == 7) std::swap(respostas[0], respostas[1]);
  EXPECT_EQ(respostas[0], (Json{{"jsonrpc", "2.0"}, {"id", "s1"}, {"result", Json::object()}}));
  EXPECT_EQ(respostas[1], (Json{{"jsonrpc", "2.0"},
                                {"id", 7},
                                {"error",
                                 {{"code", -32601},
                                  {"message", "Método não suportado por este cliente: elicitation/create"}}}}));
  EXPECT_EQ(sessoes, (std::vector<std::string>{"sessao-1", "sessao-1"}));
  fecharAteOFim(*canal);
}

// A stream that closes before its answer is taken up with a GET from its
// last event, after the wait it named, and no more than three times.
TEST(CanalHttpMcp, AStreamClosedBeforeItsAnswerIsTakenUpFromItsLastEvent) {
  struct Caso {
    const char* nome;
    std::string primeiro; // the POST's stream
    int statusDoGet;
    bool responde;        // the GET's stream brings the answer
    std::size_t gets;
    const char* falha;    // none: answered
  };
  const std::vector<Caso> casos = {
      {"taken up and answered", "id: ev-1\nretry: 300\ndata: \n\n", 200, true, 1, nullptr},
      {"only new events, never the answer", "id: ev-1\nretry: 10\ndata: \n\n", 200, false, 3,
       "O servidor não devolveu resposta para o pedido."},
      {"no stream to take up", "id: ev-1\nretry: 10\ndata: \n\n", 405, false, 1,
       "O servidor não devolveu resposta para o pedido."},
      {"a stream without event ids", "retry: 10\ndata: \n\n", 200, true, 0,
       "O servidor não devolveu resposta para o pedido."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fakes::ServicoDeConta servico;
    auto simples = servidorSimplesMcp("2025-06-18");
    Json idDoPedido;
    std::vector<std::string> ultimos;
    servico.responder("POST", "/mcp", [&](const PedidoAoServico& p) {
      const Json m = corpoJsonMcp(p);
      if (m["method"] != "tools/call") return simples(p);
      idDoPedido = m["id"];
      return RespostaDoServico{200, c.primeiro, {{"Content-Type", "text/event-stream"}}};
    });
    servico.responder("GET", "/mcp", [&](const PedidoAoServico& p) {
      ultimos.push_back(p.cabecalho("last-event-id").value_or("-") + " " +
                        p.cabecalho("mcp-session-id").value_or("-") + " " + p.cabecalho("accept").value_or("-"));
      if (c.statusDoGet != 200) return RespostaDoServico{static_cast<unsigned>(c.statusDoGet), ""};
      const std::string id = "ev-" + std::to_string(ultimos.size() + 1);
      std::string corpo = "id: " + id + "\ndata: \n\n";
      if (c.responde) corpo += eventoMcp({{"jsonrpc", "2.0"}, {"id", idDoPedido}, {"result", {{"retomado", true}}}});
      return RespostaDoServico{200, corpo, {{"Content-Type", "text/event-stream"}}};
    });
    auto canal = novoCanalMcp(servidorHttp("web", servico.endereco() + "/mcp"));
    ASSERT_EQ(abrirAteOFim(*canal), "");
    const auto antes = g_get_monotonic_time();
    auto r = chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("x"));
    EXPECT_EQ(ultimos.size(), c.gets);
    if (c.falha) {
      EXPECT_EQ(r.falha, c.falha);
    } else {
      EXPECT_EQ(r.falha, "");
      EXPECT_EQ(r.valor, (Json{{"retomado", true}}));
      EXPECT_GE(g_get_monotonic_time() - antes, 300 * 1000);
    }
    if (!ultimos.empty()) {
      EXPECT_EQ(ultimos[0], "ev-1 sessao-1 text/event-stream");
    }
    if (ultimos.size() == 3) {
      EXPECT_EQ(ultimos[2], "ev-3 sessao-1 text/event-stream");
    }
    fecharAteOFim(*canal);
  }
}

} // namespace
