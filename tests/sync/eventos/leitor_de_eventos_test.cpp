#include "sync/leitor_de_eventos.hpp"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using nlohmann::json;

struct Lido {
  std::string nome;
  json data;
};

TEST(LinhaDeEvento, NameCarriesOverAndOnlyObjectDataLinesDeliver) {
  // Each step: the line, then the event it delivers (name, data), if any.
  struct Passo {
    const char* linha;
    std::optional<Lido> evento;
  };
  const std::vector<Passo> passos = {
      {R"(data: {"antes":1})", Lido{"", {{"antes", 1}}}},
      {": comentário", std::nullopt},
      {"", std::nullopt},
      {"event:   conversation.updated  ", std::nullopt},
      {R"(data: {"id":"a","revision":3})", Lido{"conversation.updated", {{"id", "a"}, {"revision", 3}}}},
      {R"(data:{"id":"b"}  )", Lido{"conversation.updated", {{"id", "b"}}}},
      {"data:    ", std::nullopt},
      {"data: [1,2]", std::nullopt},
      {"data: \"texto\"", std::nullopt},
      {"data: {quebrado", std::nullopt},
      {"id: 7", std::nullopt},
      {"retry: 100", std::nullopt},
      {"event:ready", std::nullopt},
      {R"(data: {"cursor":12})", Lido{"ready", {{"cursor", 12}}}},
  };
  std::string nome;
  for (const auto& p : passos) {
    SCOPED_TRACE(p.linha);
    auto e = lerLinhaDeEvento(p.linha, nome);
    ASSERT_EQ(e.has_value(), p.evento.has_value());
    if (!e) continue;
    EXPECT_EQ(e->nome(), p.evento->nome);
    EXPECT_EQ(e->data(), p.evento->data);
  }
}

// Reads a stream to its end on the loop, keeping what it delivers.
struct Leitor {
  std::vector<Lido> eventos;
  bool terminou = false;
  std::exception_ptr falha;

  base::Tarefa<void> ler(base::Fluxo<ZuEvent>& fluxo, std::optional<base::Cancelamento> parar = std::nullopt) {
    try {
      for (;;) {
        std::optional<ZuEvent> e;
        if (parar) {
          e = co_await fluxo.proximo(*parar);
        } else {
          e = co_await fluxo.proximo();
        }
        if (!e) break;
        eventos.push_back(Lido{e->nome(), e->data()});
      }
    } catch (...) {
      falha = std::current_exception();
    }
    terminou = true;
  }
};

class EventosTest : public ::testing::Test {
protected:
  void SetUp() override { servico.abrirFluxoDeEventos(); }

  ServicoDeConta servico;
  ZiVidu conta{servico.endereco() + "/ ", "chave-9"};
  base::EscopoDeTarefas escopo;
};

TEST_F(EventosTest, OpensOnFirstReadWithStreamHeadersAndDeliversPushedEventsUntilTheEnd) {
  auto fluxo = eventos(conta, 42);
  teste::girar(50ms);
  EXPECT_EQ(servico.conexoesDoFluxo(), 0) << "nothing is sent before someone reads";

  Leitor leitor;
  escopo.disparar(leitor.ler(fluxo), "leitura");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 1; }));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& p = servico.pedidos()[0];
  EXPECT_EQ(p.metodo, "GET");
  EXPECT_EQ(p.caminho, "/zu/conversations/events");
  EXPECT_EQ(p.consulta, "cursor=42");
  EXPECT_EQ(p.cabecalho("Accept"), "text/event-stream");
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-9");
  EXPECT_EQ(p.cabecalho("User-Agent"), "ChatZereziIA/1.1.0");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Client"), "varnoque-zu");
  EXPECT_FALSE(p.cabecalho("If-Match"));

  servico.empurrarEvento("ready", R"({"cursor":42})");
  ASSERT_TRUE(teste::esperarAte([&] { return leitor.eventos.size() == 1; }));
  // An event cut across chunks, CR LF line ends and malformed UTF-8 in a text.
  servico.empurrarNoFluxo("event: conversation.updated\r\ndata: {\"id\":\"c");
  teste::girar(20ms);
  servico.empurrarNoFluxo("1\",\"revision\":5}\r\n\r\ndata: {\"id\":\"\xff\"}\r\n\r\n");
  servico.empurrarEvento("prompt_queue.updated", R"({"id":"f1"})");
  ASSERT_TRUE(teste::esperarAte([&] { return leitor.eventos.size() == 4; }));
  servico.fecharFluxoDeEventos();
  ASSERT_TRUE(teste::esperarAte([&] { return leitor.terminou; }));

  EXPECT_FALSE(leitor.falha);
  ASSERT_EQ(leitor.eventos.size(), 4u);
  EXPECT_EQ(leitor.eventos[0].nome, "ready");
  EXPECT_EQ(leitor.eventos[1].nome, "conversation.updated");
  EXPECT_EQ(leitor.eventos[1].data, json({{"id", "c1"}, {"revision", 5}}));
  EXPECT_EQ(leitor.eventos[2].nome, "conversation.updated");
  EXPECT_EQ(leitor.eventos[2].data["id"], "\xEF\xBF\xBD");
  EXPECT_EQ(leitor.eventos[3].nome, "prompt_queue.updated");
}

TEST_F(EventosTest, RefusedKeyFailsTheStreamWithReadableTextAndStatus) {
  ServicoDeConta recusa;
  recusa.responder("GET", "/zu/conversations/events",
                   RespostaDoServico{401, R"({"error":{"message":"invalid api key"}})"});
  ZiVidu recusada(recusa.endereco(), "velha");
  auto fluxo = eventos(recusada, 0);
  Leitor leitor;
  escopo.disparar(leitor.ler(fluxo), "leitura");
  ASSERT_TRUE(teste::esperarAte([&] { return leitor.terminou; }));
  EXPECT_TRUE(leitor.eventos.empty());
  ASSERT_TRUE(leitor.falha);
  try {
    std::rethrow_exception(leitor.falha);
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.error(), humanError(401, R"({"error":{"message":"invalid api key"}})"));
  }
}

TEST_F(EventosTest, ListenerLeavingClosesTheConnection) {
  {
    auto fluxo = eventos(conta, 1);
    Leitor leitor;
    base::Cancelamento parar;
    escopo.disparar(leitor.ler(fluxo, parar), "leitura");
    ASSERT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 1; }));
    servico.empurrarEvento("conversation.updated", R"({"id":"x","revision":1})");
    ASSERT_TRUE(teste::esperarAte([&] { return leitor.eventos.size() == 1; }));
    parar.cancelar();
    ASSERT_TRUE(teste::esperarAte([&] { return leitor.terminou; }));
  }
  EXPECT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 0; })) << "the client hung up";

  // Dropping an unfinished stream does the same.
  {
    auto fluxo = eventos(conta, 2);
    Leitor leitor;
    base::EscopoDeTarefas proprio;
    proprio.disparar(leitor.ler(fluxo), "leitura");
    ASSERT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 1; }));
  }
  EXPECT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 0; }));
  EXPECT_EQ(servico.conexoesDoFluxo(), 2);
}

TEST(EventosSemServico, UnreachableServiceFailsWithTheSendStepsError) {
  std::string endereco;
  {
    ServicoDeConta efemero;
    endereco = efemero.endereco();
  }
  ZiVidu conta(endereco, "k");
  auto fluxo = eventos(conta, 0);
  Leitor leitor;
  base::EscopoDeTarefas escopo;
  escopo.disparar(leitor.ler(fluxo), "leitura");
  ASSERT_TRUE(teste::esperarAte([&] { return leitor.terminou; }));
  ASSERT_TRUE(leitor.falha);
  try {
    std::rethrow_exception(leitor.falha);
  } catch (const LlmException& e) {
    EXPECT_EQ(e.tipo(), "rede");
  }
}

} // namespace
} // namespace zerezi
