#include "sync/zi_vidu.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using nlohmann::json;

const char* const kConflito = "Isso mudou em outro aparelho agora há pouco. Tente de novo.";
const char* const kDemorou = "O servidor demorou demais para responder. Tente sincronizar novamente.";

json enviar(const ZiVidu& z, std::string metodo, std::string endereco, OpcoesDoEnvio o = {}) {
  return base::rodar(z._send(std::move(metodo), std::move(endereco), std::move(o)));
}

LlmException falhaDe(const ZiVidu& z, std::string metodo, std::string endereco) {
  try {
    enviar(z, std::move(metodo), std::move(endereco));
  } catch (const LlmException& e) {
    return e;
  }
  ADD_FAILURE() << "no LlmException";
  return LlmException("");
}

class ZiViduTest : public ::testing::Test {
protected:
  ServicoDeConta servico;
  ZiVidu conta{servico.endereco(), "chave-123"};
};

TEST_F(ZiViduTest, SendsFrameHeadersKeyAndUtf8JsonBody) {
  servico.responder("POST", "/zu/memories", RespostaDoServico{200, R"({"ok":true})"});
  const json corpo = {{"texto", "café ☕"}, {"n", 3}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  o.ifMatch = "7";
  o.cabecalhos = {{"x-zerezi-client", "outro"}, {"X-Extra", "1"}};

  json r = enviar(conta, "POST", conta._url("/memories"), std::move(o));

  EXPECT_EQ(r, json({{"ok", true}}));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& p = servico.pedidos()[0];
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-123");
  EXPECT_EQ(p.cabecalho("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(p.cabecalho("Accept"), "application/json");
  EXPECT_EQ(p.cabecalho("User-Agent"), "ChatZereziIA/1.1.0");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Client"), "outro"); // extra headers win, by any case
  EXPECT_EQ(p.cabecalho("X-Extra"), "1");
  EXPECT_EQ(p.cabecalho("If-Match"), "7");
  EXPECT_EQ(json::parse(p.corpo), corpo);
}

TEST_F(ZiViduTest, EmptyKeySendsNoAuthorizationAndBodylessRequestsStayJson) {
  ZiVidu anonimo{servico.endereco(), ""};
  servico.responder("GET", "/zu/me", RespostaDoServico{200, "{}"});
  enviar(anonimo, "GET", anonimo._url("/me"));

  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& p = servico.pedidos()[0];
  EXPECT_FALSE(p.cabecalho("Authorization"));
  EXPECT_FALSE(p.cabecalho("If-Match"));
  EXPECT_EQ(p.cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Client"), "varnoque-zu");
  EXPECT_TRUE(p.corpo.empty());
}

TEST_F(ZiViduTest, LargeBodyArrivesWhole) {
  servico.responder("POST", "/zu/imports", RespostaDoServico{});
  json corpo = {{"itens", json::array()}};
  for (int i = 0; i < 5000; ++i) corpo["itens"].push_back({{"id", i}, {"texto", "linha número " + std::to_string(i)}});
  OpcoesDoEnvio o;
  o.body = &corpo;
  enviar(conta, "POST", conta._url("/imports"), std::move(o));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_GT(servico.pedidos()[0].corpo.size(), 65535u);
  EXPECT_EQ(json::parse(servico.pedidos()[0].corpo), corpo);
}

TEST_F(ZiViduTest, SerializedBodyIsSentUnchangedAndWinsOverBody) {
  servico.responder("PUT", "/zu/x", RespostaDoServico{});
  const json ignorado = {{"a", 1}};
  OpcoesDoEnvio o;
  o.body = &ignorado;
  o.corpoSerializado = R"({"b" :  2})";
  enviar(conta, "PUT", conta._url("/x"), std::move(o));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(servico.pedidos()[0].corpo, R"({"b" :  2})");
}

TEST_F(ZiViduTest, RepliesBecomeObjects) {
  const std::string grande = "\"" + std::string(70000, 'x') + "\"";
  struct Caso {
    std::string corpo;
    json esperado;
  } casos[] = {
      {"", json::object()},
      {"  \n", json::object()},
      {R"({"a":[1]})", {{"a", {1}}}},
      {"[1,2]", {{"data", {1, 2}}}},
      {"null", {{"data", nullptr}}},
      {"42", {{"data", 42}}},
      {grande, {{"data", std::string(70000, 'x')}}},
  };
  for (const auto& c : casos) {
    servico.responder("GET", "/zu/r", RespostaDoServico{200, c.corpo});
    EXPECT_EQ(enviar(conta, "GET", conta._url("/r")), c.esperado) << c.corpo.substr(0, 20);
  }
}

TEST_F(ZiViduTest, UnreadableSuccessIsADecodingFailure) {
  servico.responder("GET", "/zu/r", RespostaDoServico{200, "<html>oops"});
  EXPECT_THROW(enviar(conta, "GET", conta._url("/r")), json::parse_error);
}

TEST_F(ZiViduTest, ErrorStatusesBecomeMessagesForThePerson) {
  struct Caso {
    unsigned status;
    std::string caminho;
    std::string corpo;
    std::string mensagem;
    std::optional<std::string> tipo;
  } casos[] = {
      {401, "/zu/me", "", "Chave rejeitada (HTTP 401)", {}},
      {403, "/zu/me", R"({"detail":"blocked"})", "Chave rejeitada (HTTP 403): blocked", {}},
      {402, "/zu/me", "", "Sem saldo disponível no Zerezi (HTTP 402)", {}},
      {404, "/zu/me", R"({"detail":"sem rota"})", "Endpoint ou modelo não encontrado (HTTP 404): sem rota", {}},
      {429, "/zu/me", "", "Limite de uso atingido (HTTP 429)", {}},
      {400, "/zu/me", R"({"error":"invalid"})", "Falha HTTP 400: invalid", {}},
      {500, "/zu/me", R"({"error":{"message":"O banco de dados caiu agora mesmo","type":"db"}})",
       "O banco de dados caiu agora mesmo", "db"},
      {503, "/zu/me", "down", "Provedor com erro (HTTP 503): down", {}},
      // A conflict on a conversation always reads the same, whatever the service says.
      {409, "/zu/conversations/c1", R"({"error":{"message":"Revisão antiga demais aqui","type":"conflict"}})",
       kConflito, "conflict"},
      {409, "/zu/memories/m1", "", kConflito, {}},
      {409, "/zu/memories/m1", R"({"error":{"message":"stale"}})", kConflito, {}},
      {409, "/zu/memories/m1", R"({"error":{"message":"Esta memória já foi apagada","type":"gone"}})",
       "Esta memória já foi apagada", "gone"},
  };
  for (const auto& c : casos) {
    servico.responder("GET", c.caminho, RespostaDoServico{c.status, c.corpo});
    LlmException e = falhaDe(conta, "GET", conta._url(c.caminho.substr(3)));
    EXPECT_EQ(e.error(), c.mensagem) << c.status << " " << c.corpo;
    EXPECT_EQ(e.status(), static_cast<int>(c.status));
    EXPECT_EQ(e.tipo(), c.tipo) << c.status << " " << c.corpo;
  }
}

TEST_F(ZiViduTest, ConflictKeepsTheServiceRevisionInItsDetails) {
  servico.responder("PATCH", "/zu/conversations/c1",
                    RespostaDoServico{409, R"({"error":{"type":"conflict","revision":12}})"});
  LlmException e = falhaDe(conta, "PATCH", conta._url("/conversations/c1"));
  ASSERT_NE(e.detalhes(), nullptr);
  EXPECT_EQ(e.detalhes()->at("revision"), 12);
}

TEST_F(ZiViduTest, SlowAnswerRunsOutOfTimeWithoutHoldingTheLoop) {
  ZiVidu apressado{servico.endereco(), "k", 150ms};
  servico.responder("GET", "/zu/lento", RespostaDoServico{200, "{}", {}, 3000ms});

  const auto inicio = std::chrono::steady_clock::now();
  LlmException e = falhaDe(apressado, "GET", apressado._url("/lento"));
  const auto passou = std::chrono::steady_clock::now() - inicio;

  EXPECT_EQ(e.error(), kDemorou);
  EXPECT_FALSE(e.status());
  EXPECT_LT(passou, 2000ms);
  EXPECT_GE(passou, 140ms);
}

TEST_F(ZiViduTest, CancellingAbortsTheRequest) {
  base::Cancelamento cancelamento;
  ZiVidu cancelavel{servico.endereco(), "k", 20s, nullptr, cancelamento};
  servico.responder("GET", "/zu/lento", RespostaDoServico{200, "{}", {}, 3000ms});
  guint fonte = g_timeout_add(50, [](gpointer c) -> gboolean {
    static_cast<base::Cancelamento*>(c)->cancelar();
    return G_SOURCE_REMOVE;
  }, &cancelamento);

  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_THROW(enviar(cancelavel, "GET", cancelavel._url("/lento")), base::TarefaCancelada);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2000ms);
  (void)fonte;
}

TEST(ZiViduSemServico, RefusedConnectionIsANetworkFailure) {
  std::string endereco;
  {
    ServicoDeConta fechado; // a port that was free a moment ago
    endereco = fechado.endereco();
  }
  ZiVidu z{endereco, "k"};
  LlmException e = falhaDe(z, "GET", z._url("/me"));
  EXPECT_EQ(e.tipo(), "rede");
  EXPECT_FALSE(e.status());
  EXPECT_EQ(e.error().rfind("Sem conexão com 127.0.0.1: ", 0), 0u) << e.error();
}

TEST_F(ZiViduTest, SharedClientServesRequestsAndStaysOpen) {
  SoupSession* sessao = soup_session_new();
  {
    ZiVidu compartilhado{servico.endereco(), "k", 20s, sessao};
    servico.responder("GET", "/zu/a", RespostaDoServico{200, R"({"n":1})"});
    EXPECT_EQ(enviar(compartilhado, "GET", compartilhado._url("/a")), json({{"n", 1}}));
    EXPECT_EQ(enviar(compartilhado, "GET", compartilhado._url("/a")), json({{"n", 1}}));
  }
  // Still usable by its owner after the client is gone.
  auto ler = [&]() -> base::Tarefa<unsigned> {
    transporte::ClienteHttp dono(sessao);
    transporte::PedidoHttp pedido("GET", servico.endereco() + "/zu/a");
    auto envio = transporte::pedirTexto(dono, pedido);
    transporte::RespostaHttp r = co_await std::move(envio);
    co_return static_cast<unsigned>(r.status);
  };
  EXPECT_EQ(base::rodar(ler()), 200u);
  g_object_unref(sessao);
}

TEST_F(ZiViduTest, PathSegmentsAndQueryValuesArePercentEncodedOnTheWire) {
  const std::string estranhos[] = {"../../admin", "a?b=1", "x#frag", "com espaço", "ação/日本", "%2F"};
  for (const auto& id : estranhos) {
    servico.esquecerPedidos();
    servico.responderOutros([](const fakes::PedidoAoServico&) { return RespostaDoServico{}; });
    const std::string caminho = caminhoCodificado({"conversations", id, "messages"});
    try {
      enviar(conta, "GET", conta._url(caminho, Consulta{{"cursor", id}, {"q", "1&2=3"}}));
    } catch (const LlmException& e) {
      // The HTTP server refuses a path whose decoded form climbs; it got here encoded.
      EXPECT_NE(id.find(".."), std::string::npos) << e.error();
    }

    ASSERT_EQ(servico.pedidos().size(), 1u) << id;
    const auto& p = servico.pedidos()[0];
    const std::string prefixo = "/zu/conversations/";
    ASSERT_EQ(p.caminho.rfind(prefixo, 0), 0u) << p.caminho;
    // The server hands the path over decoded once: a climbing id would have
    // been folded away, a bare "?" or "#" would have cut the path short.
    EXPECT_EQ(p.caminho, prefixo + id + "/messages");
    EXPECT_TRUE(p.cabecalho("Authorization")) << id;

    GHashTable* campos = soup_form_decode(p.consulta.c_str());
    EXPECT_EQ(g_hash_table_size(campos), 2u) << p.consulta;
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(campos, "cursor")), id.c_str());
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(campos, "q")), "1&2=3");
    g_hash_table_unref(campos);
    for (unsigned char ch : p.consulta) EXPECT_LT(ch, 0x80) << p.consulta;
  }
}

TEST(ZiViduEnderecos, SegmentsAreEscapedWhole) {
  EXPECT_EQ(caminhoCodificado({"conversations", "../x?y#z", "a b", "é", "%2F"}),
            "/conversations/..%2Fx%3Fy%23z/a%20b/%C3%A9/%252F");
  EXPECT_EQ(ZiVidu("http://h", "")._url("/c", Consulta{{"q", "a b&c=d/é"}}), "http://h/zu/c?q=a+b%26c%3Dd%2F%C3%A9");
}

TEST(ZiViduEnderecos, BaseAddressIsTrimmedAndStrippedOfTrailingSlashes) {
  ZiVidu limpo{"https://conta.exemplo:8443/base", ""};
  ZiVidu sujo{"  https://conta.exemplo:8443/base///  ", ""};
  EXPECT_EQ(limpo._url("/me"), "https://conta.exemplo:8443/base/zu/me");
  EXPECT_EQ(sujo._url("/me"), limpo._url("/me"));
  EXPECT_EQ(sujo._url("/a?x=1"), "https://conta.exemplo:8443/base/zu/a?x=1");
  EXPECT_EQ(sujo._url("/a?x=1", Consulta{{"y", "2"}}), "https://conta.exemplo:8443/base/zu/a?y=2");
}

TEST(ZiViduEnderecos, CloudAddressKeepsOnlySchemeHostAndPort) {
  EXPECT_EQ(ZiVidu(" https://conta.exemplo:8443/base/ ", "")._urlNuvem("/hosts"),
            "https://conta.exemplo:8443/ssh-nuvem/hosts");
  EXPECT_EQ(ZiVidu("https://conta.exemplo/base", "")._urlNuvem("/x"), "https://conta.exemplo/ssh-nuvem/x");
}

TEST(ZiViduTextos, ConflictTextKeepsOnlyReadableMessagesOutsideConversations) {
  struct Caso {
    const char* caminho;
    const char* mensagem;
    std::string esperado;
  } casos[] = {
      {"/zu/memories/1", "Já existe", "Já existe"},
      {"/zu/memories/1", "   ", kConflito},
      {"/zu/memories/1", "Falha HTTP 409", kConflito},
      {"/zu/memories/1", "Falha HTTP 409: stale", kConflito},
      {"/zu/conversations/1", "Já existe", kConflito},
  };
  for (const auto& c : casos) EXPECT_EQ(textoDoConflito(c.caminho, c.mensagem), c.esperado) << c.mensagem;
}

TEST_F(ZiViduTest, ProbeClassifiesTheAccountAnswer) {
  struct Caso {
    RespostaDoServico resposta;
    ZuContaDisponibilidade esperado;
  } casos[] = {
      {{200, R"({"email":"a@b"})"}, ZuContaDisponibilidade::disponivel},
      {{401, ""}, ZuContaDisponibilidade::recusada},
      {{403, ""}, ZuContaDisponibilidade::recusada},
      {{404, ""}, ZuContaDisponibilidade::recusada},
      {{500, ""}, ZuContaDisponibilidade::indisponivel},
      {{200, "not json"}, ZuContaDisponibilidade::indisponivel},
      {{200, "{}", {}, 3000ms}, ZuContaDisponibilidade::indisponivel},
  };
  ZiVidu sonda{servico.endereco(), "k", 150ms};
  for (const auto& c : casos) {
    servico.responder("GET", "/zu/me", c.resposta);
    EXPECT_EQ(base::rodar(sonda.sondarConta()), c.esperado) << c.resposta.status << " " << c.resposta.corpo;
  }
}

} // namespace
} // namespace zerezi
