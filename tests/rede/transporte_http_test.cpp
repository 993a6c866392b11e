// The send step against the fake provider: lines of a chunked reply, whole
// replies, failures of the connection, the limits and cancellation.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using fakes::ProvedorDeIa;
using fakes::RoteiroDaResposta;
using Linhas = std::vector<std::string>;
namespace formato = fakes::formato;

struct Leitura {
  int status = 0;
  std::string tipoDoConteudo;
  Linhas linhas;
  std::exception_ptr falha;
};

// Sends one POST and reads its lines; stops after `ate` lines when given,
// dropping the stream, the reply and the client (unless one is lent) mid-body.
base::Tarefa<Leitura> lerLinhas(std::string endereco, std::chrono::milliseconds limite = 5000ms,
                                std::optional<base::Cancelamento> aborto = std::nullopt,
                                std::optional<std::size_t> ate = std::nullopt,
                                transporte::ClienteHttp* emprestado = nullptr) {
  Leitura r;
  try {
    auto proprio = emprestado ? nullptr : transporte::newClient();
    transporte::ClienteHttp* cliente = emprestado ? emprestado : proprio.get();
    transporte::PedidoHttp pedido("POST", endereco, aborto);
    pedido.cabecalho("Authorization", "Bearer sk-teste");
    pedido.corpo(R"({"stream":true})");
    auto envio = transporte::sendOrThrow(*cliente, pedido, limite);
    auto resposta = co_await std::move(envio);
    r.status = resposta.status();
    r.tipoDoConteudo = resposta.cabecalho("Content-Type");
    auto linhas = transporte::sseLines(resposta);
    while (!ate || r.linhas.size() < *ate) {
      auto l = co_await linhas.proximo();
      if (!l) break;
      r.linhas.push_back(std::move(*l));
    }
  } catch (...) {
    r.falha = std::current_exception();
  }
  co_return r;
}

Leitura ler(std::string endereco, std::chrono::milliseconds limite = 5000ms,
            std::optional<base::Cancelamento> aborto = std::nullopt, std::optional<std::size_t> ate = std::nullopt,
            transporte::ClienteHttp* emprestado = nullptr) {
  return base::rodar(lerLinhas(std::move(endereco), limite, std::move(aborto), ate, emprestado));
}

std::optional<LlmException> comoLlm(const std::exception_ptr& e) {
  if (!e) return std::nullopt;
  try {
    std::rethrow_exception(e);
  } catch (const LlmException& x) {
    return x;
  } catch (...) {
  }
  return std::nullopt;
}

bool foiCancelada(const std::exception_ptr& e) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const base::TarefaCancelada&) {
    return true;
  } catch (...) {
  }
  return false;
}

void cancelarDepois(const base::Cancelamento& c, std::chrono::milliseconds quando) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(quando.count()), [](gpointer d) -> gboolean {
    static_cast<base::Cancelamento*>(d)->cancelar();
    return G_SOURCE_REMOVE;
  }, new base::Cancelamento(c), [](gpointer d) { delete static_cast<base::Cancelamento*>(d); });
}

class TransporteHttp : public ::testing::Test {
protected:
  std::string url(const char* caminho = "/v1/chat/completions") { return provedor.endereco() + caminho; }
  ProvedorDeIa provedor;
};

TEST_F(TransporteHttp, LinesOfADelayedChunkedStreamArriveExactly) {
  // Cuts of 3 bytes split "ç", "ã", "日" and the CR LF pairs across chunks.
  const std::string corpo = "data: {\"t\":\"ação 日本\"}\r\n\r\nevent: x\rdata: b\n\ndata: [DONE]";
  provedor.responder("POST", "/v1/chat/completions",
                     RoteiroDaResposta::emPedacos(formato::cortar(corpo, 3), 2ms));

  Leitura r = ler(url());

  ASSERT_FALSE(r.falha);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.tipoDoConteudo, "text/event-stream");
  EXPECT_EQ(r.linhas, (Linhas{"data: {\"t\":\"ação 日本\"}", "", "event: x", "data: b", "", "data: [DONE]"}));
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  const auto& p = provedor.pedidos()[0];
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.caminho, "/v1/chat/completions");
  EXPECT_EQ(p.corpo, R"({"stream":true})");
  EXPECT_EQ(p.cabecalho("authorization"), "Bearer sk-teste");
  EXPECT_EQ(provedor.desligadosPeloCliente(), 0);
  EXPECT_TRUE(teste::esperarAte([&] { return provedor.emAndamento() == 0; }));
}

TEST_F(TransporteHttp, TheFormatHelpersStreamAsProvidersDo) {
  provedor.responder("POST", "/openai", RoteiroDaResposta::emPedacos(formato::sseOpenAi({formato::deltaOpenAi("Olá")})));
  provedor.responder("POST", "/anthropic",
                     RoteiroDaResposta::emPedacos(formato::sseAnthropic({R"({"type":"message_stop"})"})));
  provedor.responder("POST", "/gemini", RoteiroDaResposta::emPedacos(formato::sseGemini({R"({"a":1})", R"({"b":2})"})));

  Leitura openai = ler(url("/openai"));
  Leitura anthropic = ler(url("/anthropic"));
  Leitura gemini = ler(url("/gemini"));

  ASSERT_EQ(openai.linhas.size(), 4u);
  EXPECT_EQ(openai.linhas[0].rfind("data: {", 0), 0u);
  EXPECT_NE(openai.linhas[0].find(R"("delta":{"content":"Olá"})"), std::string::npos);
  EXPECT_EQ(openai.linhas[2], "data: [DONE]");
  EXPECT_EQ(anthropic.linhas, (Linhas{"event: message_stop", R"(data: {"type":"message_stop"})", ""}));
  EXPECT_EQ(gemini.linhas, (Linhas{R"(data: {"a":1})", "", R"(data: {"b":2})", ""}));
}

TEST_F(TransporteHttp, AFailedStatusIsANormalReply) {
  const std::string erro = R"({"error":{"message":"boom","type":"server_error"}})";
  provedor.responder("POST", "/v1/chat/completions", RoteiroDaResposta::inteira(500, erro));

  auto tarefa = [this, erro]() -> base::Tarefa<void> {
    auto cliente = transporte::newClient();
    transporte::PedidoHttp pedido("POST", url());
    auto envio = transporte::sendOrThrow(*cliente, pedido);
    auto resposta = co_await std::move(envio);
    EXPECT_EQ(resposta.status(), 500);
    EXPECT_EQ(resposta.cabecalho("content-type"), "application/json");
    auto tudo = resposta.lerTudo();
    EXPECT_EQ(co_await std::move(tudo), erro);
  };
  base::rodar(tarefa());
}

TEST_F(TransporteHttp, UnknownRoutesGetAnOpenAiStyle404) {
  Leitura r = ler(url("/nada"));
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.linhas, (Linhas{R"({"error":{"message":"not found","type":"not_found"}})"}));
}

TEST_F(TransporteHttp, ARefusedConnectionIsANetworkFailureNamingTheHost) {
  // A bound socket that never listens: connecting to it is refused.
  GError* erro = nullptr;
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &erro);
  ASSERT_TRUE(s);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* em = g_inet_socket_address_new(lo, 0);
  ASSERT_TRUE(g_socket_bind(s, em, FALSE, &erro));
  g_object_unref(em);
  g_object_unref(lo);
  auto* local = G_INET_SOCKET_ADDRESS(g_socket_get_local_address(s, &erro));
  const int porta = g_inet_socket_address_get_port(local);
  g_object_unref(local);

  Leitura r = ler("http://127.0.0.1:" + std::to_string(porta) + "/v1/chat/completions");
  g_object_unref(s);

  auto falha = comoLlm(r.falha);
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->error().rfind("Sem conexão com 127.0.0.1: ", 0), 0u) << falha->error();
  EXPECT_GT(falha->error().size(), std::string("Sem conexão com 127.0.0.1: ").size());
  EXPECT_EQ(falha->error().find("127.0.0.1", 20), std::string::npos) << "the address named twice";
  EXPECT_EQ(falha->tipo(), "rede");
  EXPECT_FALSE(falha->status());
}

TEST_F(TransporteHttp, AHeadLaterThanTheLimitEndsTheRequest) {
  RoteiroDaResposta lenta = RoteiroDaResposta::emPedacos({"data: tarde\n"});
  lenta.atrasoDaCabeca = 2000ms;
  provedor.responder("POST", "/v1/chat/completions", lenta);

  Leitura r = ler(url(), 200ms);

  auto falha = comoLlm(r.falha);
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->error(), "A resposta demorou demais e foi encerrada. Tente de novo.");
  EXPECT_FALSE(falha->status());
  EXPECT_FALSE(falha->tipo());
  // The request was given up, not left hanging on the server.
  EXPECT_TRUE(teste::esperarAte([&] { return provedor.desligadosPeloCliente() == 1; }, 1500ms));
  EXPECT_EQ(provedor.emAndamento(), 0);
}

TEST_F(TransporteHttp, AConnectionDroppedMidBodyIsANetworkFailure) {
  RoteiroDaResposta cortada = RoteiroDaResposta::emPedacos({"data: um\n", "data: do"}, 5ms);
  cortada.derrubar = true;
  provedor.responder("POST", "/v1/chat/completions", cortada);

  Leitura r = ler(url());

  EXPECT_EQ(r.linhas, (Linhas{"data: um"}));
  auto falha = comoLlm(r.falha);
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->tipo(), "rede");
  EXPECT_EQ(provedor.desligadosPeloCliente(), 0); // the server hung up, not the client
}

TEST_F(TransporteHttp, CancellingAStreamClosesItsConnection) {
  struct Caso {
    const char* nome;
    RoteiroDaResposta roteiro;
    bool manterCliente;
  };
  RoteiroDaResposta parada = RoteiroDaResposta::emPedacos({"data: 1\n"});
  parada.parar = true;
  std::vector<Caso> casos = {
      {"stalled after a chunk", parada, false},
      {"more chunks still due", RoteiroDaResposta::emPedacos({"data: 1\n", "data: 2\n", "data: 3\n"}, 300ms), false},
      // Dropping the reply is enough, even while its client lives on.
      {"the client kept", parada, true},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ProvedorDeIa fake;
    fake.responder("POST", "/s", c.roteiro);
    auto cliente = transporte::newClient();

    Leitura r = ler(fake.endereco() + "/s", 5000ms, std::nullopt, 1, c.manterCliente ? cliente.get() : nullptr);

    EXPECT_FALSE(r.falha);
    EXPECT_EQ(r.linhas, (Linhas{"data: 1"}));
    EXPECT_TRUE(teste::esperarAte([&] { return fake.desligadosPeloCliente() == 1; }, 2000ms));
    EXPECT_EQ(fake.emAndamento(), 0);
  }
}

TEST_F(TransporteHttp, CancellingTheAbortTokenEndsTheWait) {
  struct Caso {
    const char* nome;
    RoteiroDaResposta roteiro;
  };
  RoteiroDaResposta semCabeca = RoteiroDaResposta::emPedacos({"data: 1\n"});
  semCabeca.atrasoDaCabeca = 3000ms;
  RoteiroDaResposta parada = RoteiroDaResposta::emPedacos({"data: 1\n"});
  parada.parar = true;
  std::vector<Caso> casos = {{"waiting for the head", semCabeca}, {"waiting for a chunk", parada}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ProvedorDeIa fake;
    fake.responder("POST", "/s", c.roteiro);
    base::Cancelamento aborto;
    cancelarDepois(aborto, 100ms);

    Leitura r = ler(fake.endereco() + "/s", 5000ms, aborto);

    EXPECT_TRUE(foiCancelada(r.falha));
    EXPECT_TRUE(teste::esperarAte([&] { return fake.desligadosPeloCliente() == 1; }, 2000ms));
  }
}

TEST_F(TransporteHttp, TheLimitCoversTheHeadOnlyNotASlowBody) {
  provedor.responder("POST", "/v1/chat/completions",
                     RoteiroDaResposta::emPedacos({"data: 1\n", "data: 2\n", "data: 3\n"}, 150ms));

  Leitura r = ler(url(), 100ms);

  EXPECT_FALSE(r.falha);
  EXPECT_EQ(r.linhas, (Linhas{"data: 1", "data: 2", "data: 3"}));
}

TEST_F(TransporteHttp, TheFakeAnswersInTurnAndKeepsCountOfRepliesInProgress) {
  RoteiroDaResposta parada = RoteiroDaResposta::emPedacos({"data: parada\n"});
  parada.parar = true;
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {RoteiroDaResposta::inteira(429, "{}"), RoteiroDaResposta::emPedacos({"data: b\n"})});
  provedor.responder("POST", "/parada", parada);

  EXPECT_EQ(ler(url()).status, 429);
  EXPECT_EQ(ler(url("/v1/chat/completions?x=1&y=%20")).linhas, (Linhas{"data: b"}));
  EXPECT_EQ(ler(url()).linhas, (Linhas{"data: b"})); // the last script repeats
  EXPECT_TRUE(teste::esperarAte([&] { return provedor.emAndamento() == 0; }));
  ASSERT_EQ(provedor.pedidos().size(), 3u);
  EXPECT_EQ(provedor.pedidos()[1].consulta, "x=1&y=%20");
  EXPECT_EQ(provedor.pedidos()[1].caminho, "/v1/chat/completions");

  // A stalled reply stays in progress until its client goes.
  auto tarefa = [this]() -> base::Tarefa<void> {
    auto cliente = transporte::newClient();
    transporte::PedidoHttp pedido("POST", url("/parada"));
    auto envio = transporte::sendOrThrow(*cliente, pedido);
    auto resposta = co_await std::move(envio);
    auto linhas = transporte::sseLines(resposta);
    auto primeira = co_await linhas.proximo();
    EXPECT_EQ(primeira, "data: parada");
    EXPECT_EQ(provedor.emAndamento(), 1);
  };
  base::rodar(tarefa());
  EXPECT_TRUE(teste::esperarAte([&] { return provedor.emAndamento() == 0; }));
  EXPECT_EQ(provedor.desligadosPeloCliente(), 1);
  provedor.esquecerPedidos();
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(TransporteHttp, AWholeReplyOnAGivenClientAndRequest) {
  RoteiroDaResposta imagem = RoteiroDaResposta::inteira(201, "corpo");
  imagem.cabecalhos = {{"Content-Type", "image/PNG; charset=x"}};
  provedor.responder("PUT", "/imagem", imagem);
  RoteiroDaResposta lenta = RoteiroDaResposta::inteira(200, "{}");
  lenta.atrasoDaCabeca = 2000ms;
  provedor.responder("PUT", "/lenta", lenta);

  auto tarefa = [this]() -> base::Tarefa<void> {
    transporte::ClienteHttp cliente;
    transporte::PedidoHttp pedido("PUT", url("/imagem?x=1"));
    pedido.cabecalhos({{"Content-Type", "application/json; charset=utf-8"}, {"X-Um", "1"}});
    pedido.corpo(R"({"a":1})", nullptr); // the header above stays
    EXPECT_EQ(pedido.caminho(), "/imagem");
    auto envio = transporte::pedirTexto(cliente, pedido);
    transporte::RespostaHttp r = co_await std::move(envio);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.corpo, "corpo");

    transporte::PedidoHttp devagar("PUT", url("/lenta"));
    auto espera = transporte::pedirTexto(cliente, devagar, 200ms, "Demorou.");
    try {
      co_await std::move(espera);
      ADD_FAILURE() << "the limit did not end the request";
    } catch (const LlmException& e) {
      EXPECT_EQ(e.error(), "Demorou.");
      EXPECT_FALSE(e.tipo());
    }
  };
  base::rodar(tarefa());
  ASSERT_GE(provedor.pedidos().size(), 1u);
  const auto& p = provedor.pedidos()[0];
  EXPECT_EQ(p.corpo, R"({"a":1})");
  EXPECT_EQ(p.cabecalho("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(p.cabecalho("x-um"), "1");

  // The streamed reply names the media type without its parameters.
  auto fluxo = [this]() -> base::Tarefa<std::string> {
    transporte::ClienteHttp cliente;
    transporte::PedidoHttp pedido("PUT", url("/imagem"));
    auto envio = transporte::sendOrThrow(cliente, pedido);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    co_return resposta.tipoDoConteudo();
  };
  EXPECT_EQ(base::rodar(fluxo()), "image/PNG");
}

// The team inbox and an open room each hold a request open on one host; a
// message sent meanwhile must not queue behind them.
TEST_F(TransporteHttp, TwoHeldRequestsDoNotHoldBackAThirdToTheSameHost) {
  RoteiroDaResposta presa = RoteiroDaResposta::inteira(200, "{}");
  presa.atrasoDaCabeca = 4000ms;
  provedor.responder("GET", "/presa", presa);
  provedor.responder("POST", "/ja", RoteiroDaResposta::inteira(200, "{}"));
  auto cliente = transporte::newClient();
  int presasProntas = 0;
  const auto segurar = [&]() -> base::Tarefa<void> {
    transporte::PedidoHttp pedido("GET", url("/presa"));
    auto envio = transporte::pedirTexto(*cliente, pedido, 10000ms);
    co_await std::move(envio);
    ++presasProntas;
  };
  base::disparar(segurar(), "primeira espera");
  base::disparar(segurar(), "segunda espera");
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.emAndamento() == 2; }, 3000ms));
  const auto rapida = [&]() -> base::Tarefa<int> {
    transporte::PedidoHttp pedido("POST", url("/ja"));
    auto envio = transporte::pedirTexto(*cliente, pedido, 10000ms);
    auto r = co_await std::move(envio);
    co_return r.status;
  };
  EXPECT_EQ(base::rodar(rapida()), 200);
  EXPECT_EQ(presasProntas, 0) << "the third request waited for a held one";
  EXPECT_TRUE(teste::esperarAte([&] { return presasProntas == 2; }, 8000ms));
}

TEST_F(TransporteHttp, AnIdleLimitEndsABodyThatStalls) {
  RoteiroDaResposta parada = RoteiroDaResposta::emPedacos({"data: 1\n"});
  parada.parar = true;
  provedor.responder("POST", "/s", parada);
  transporte::ClienteHttp cliente(1s);

  const auto antes = std::chrono::steady_clock::now();
  Leitura r = ler(url("/s"), 5000ms, std::nullopt, std::nullopt, &cliente);

  EXPECT_EQ(r.linhas, (Linhas{"data: 1"}));
  auto falha = comoLlm(r.falha);
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->tipo(), "rede");
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 4000ms);
}

TEST_F(TransporteHttp, ALentClientLeavesItsOwnersSessionOpen) {
  RoteiroDaResposta parada = RoteiroDaResposta::emPedacos({"data: 1\n"});
  parada.parar = true;
  provedor.responder("POST", "/s", parada);
  provedor.responder("GET", "/ok", RoteiroDaResposta::inteira(200, "{}"));

  auto tarefa = [this]() -> base::Tarefa<void> {
    transporte::ClienteHttp dono;
    transporte::PedidoHttp longo("POST", url("/s"));
    auto envio = transporte::sendOrThrow(dono, longo);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    {
      transporte::ClienteHttp emprestado(dono.sessao());
      transporte::PedidoHttp curto("GET", url("/ok"));
      auto pedido = transporte::pedirTexto(emprestado, curto);
      transporte::RespostaHttp r = co_await std::move(pedido);
      EXPECT_EQ(r.status, 200);
    }
    co_await base::esperar(100ms);
    EXPECT_EQ(provedor.emAndamento(), 1) << "dropping the lent client cut its owner's reply";
    EXPECT_EQ(provedor.desligadosPeloCliente(), 0);
  };
  base::rodar(tarefa());
  EXPECT_TRUE(teste::esperarAte([&] { return provedor.desligadosPeloCliente() == 1; }));
}

TEST(ProvedorDeIaFalso, DestroyedMidReplyLeavesNothingBehind) {
  // Each reply waits on a timer of the fake when it is destroyed.
  RoteiroDaResposta semCabeca = RoteiroDaResposta::emPedacos({"data: 1\n"});
  semCabeca.atrasoDaCabeca = 300ms;
  RoteiroDaResposta lenta = RoteiroDaResposta::emPedacos({"data: 1\n", "data: 2\n"}, 300ms);
  RoteiroDaResposta cortada = RoteiroDaResposta::emPedacos({"data: 1\n", "data: 2\n"}, 300ms);
  cortada.derrubar = true;
  for (auto* roteiro : {&semCabeca, &lenta, &cortada}) {
    SCOPED_TRACE(roteiro == &semCabeca ? "head" : roteiro == &lenta ? "slow" : "drop");
    auto fake = std::make_unique<ProvedorDeIa>();
    fake->responder("POST", "/s", *roteiro);
    Leitura r;
    bool pronta = false;
    auto tarefa = [&]() -> base::Tarefa<void> {
      r = co_await lerLinhas(fake->endereco() + "/s");
      pronta = true;
    };
    base::disparar(tarefa(), "leitura");
    ASSERT_TRUE(teste::esperarAte([&] { return fake->pedidos().size() == 1; }));
    teste::girar(20ms);
    fake.reset();
    // No timer of the fake may fire now; the client sees its connection go
    // (this libsoup takes a close between two chunks for the end of the body).
    ASSERT_TRUE(teste::esperarAte([&] { return pronta; }));
    teste::girar(400ms);
    if (roteiro != &semCabeca) {
      EXPECT_EQ(r.linhas, (Linhas{"data: 1"}));
      if (!r.falha) continue;
    }
    auto falha = comoLlm(r.falha);
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->tipo(), "rede");
  }
}

} // namespace
} // namespace zerezi
