// The three transports against the fake provider on loopback: what goes out,
// what comes back, failures and cancellation.
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using fakes::ProvedorDeIa;
using fakes::RoteiroDaResposta;
using ojson = nlohmann::ordered_json;
namespace formato = fakes::formato;

struct Resultado {
  std::vector<LlmEvent> eventos;
  std::exception_ptr falha;

  std::string texto() const {
    std::string t;
    for (const auto& e : eventos) {
      if (e.tipo == "delta") t += e.texto;
    }
    return t;
  }
  std::string raciocinio() const {
    std::string t;
    for (const auto& e : eventos) {
      if (e.tipo == "reasoning") t += e.reasoning;
    }
    return t;
  }
  const LlmEvent* primeiro(const std::string& tipo) const {
    for (const auto& e : eventos) {
      if (e.tipo == tipo) return &e;
    }
    return nullptr;
  }
  std::optional<LlmException> llm() const {
    if (!falha) return std::nullopt;
    try {
      std::rethrow_exception(falha);
    } catch (const LlmException& e) {
      return e;
    } catch (...) {
    }
    return std::nullopt;
  }
  bool cancelada() const {
    if (!falha) return false;
    try {
      std::rethrow_exception(falha);
    } catch (const base::TarefaCancelada&) {
      return true;
    } catch (...) {
    }
    return false;
  }
};

base::Tarefa<Resultado> lerTudo(base::Fluxo<LlmEvent> fluxo) {
  Resultado r;
  try {
    while (auto e = co_await fluxo.proximo()) r.eventos.push_back(std::move(*e));
  } catch (...) {
    r.falha = std::current_exception();
  }
  co_return r;
}

Resultado conversar(LlmTransport& t, const ProviderProfile& perfil, std::vector<OutMessage> historia,
                    ChatOptions opcoes = {}, PedidoDeChat pedido = {}, std::string modelo = "m1") {
  auto fluxo = t.chat("sk-teste", std::move(historia), std::move(modelo), std::move(opcoes), perfil, std::move(pedido));
  return base::rodar(lerTudo(std::move(fluxo)));
}

void cancelarDepois(const CancelamentoDaResposta& c, std::chrono::milliseconds quando) {
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(quando.count()),
      [](gpointer d) -> gboolean {
        static_cast<CancelamentoDaResposta*>(d)->cancelar();
        return G_SOURCE_REMOVE;
      },
      new CancelamentoDaResposta(c), [](gpointer d) { delete static_cast<CancelamentoDaResposta*>(d); });
}

class Transportes : public ::testing::Test {
protected:
  ProviderProfile perfil(ProviderKind kind, std::string caminho, std::string nome = "Prov") {
    ProviderProfile p("p");
    p.kind = kind;
    p.name = std::move(nome);
    p.baseUrl = fake.endereco() + caminho;
    return p;
  }
  ProvedorDeIa fake;
};

// ---- OpenAI-compatible ----

std::string chunk(const ojson& delta, const ojson& extra = ojson::object()) {
  ojson c = {{"choices", {{{"index", 0}, {"delta", delta}}}}};
  c.update(extra);
  return c.dump();
}

TEST_F(Transportes, OpenAiSendsItsRequestAndReassemblesTheStreamExactly) {
  const std::vector<std::string> pedacos = {"Olá, ", "ação — ", "日本語", " 😀 fim"};
  std::string resposta;
  for (const auto& p : pedacos) resposta += p;
  std::vector<std::string> jsons;
  jsons.push_back(chunk({{"reasoning_content", "pensei "}}));
  jsons.push_back(chunk({{"reasoning_content", "em 🤔"}}));
  for (const auto& p : pedacos) jsons.push_back(formato::deltaOpenAi(p));
  jsons.push_back(chunk({{"tool_calls", {{{"index", 0}, {"id", "c0"}, {"function", {{"name", "ler"}, {"arguments", "{\"cami"}}}}}}}));
  jsons.push_back(chunk({{"tool_calls", {{{"index", 1}, {"id", "c1"}, {"function", {{"name", "ver"}, {"arguments", ""}}}}}}}));
  jsons.push_back(chunk({{"tool_calls", {{{"index", 0}, {"function", {{"arguments", "nho\": \"ç.txt\"}"}}}}}}}));
  jsons.push_back(chunk({}, {{"usage", {{"prompt_tokens", 11}, {"completion_tokens", 22}}}}));
  std::string corpo;
  for (const auto& s : formato::sseOpenAi(jsons)) corpo += s;
  // Three bytes at a time: characters and lines are cut everywhere.
  fake.responder("POST", "/v1/chat/completions", RoteiroDaResposta::emPedacos(formato::cortar(corpo, 3)));

  OpenAiCompat t("varnoque-zu", "9.9.9");
  ChatOptions o;
  o.thinking = "high";
  o.conversationId = "conv-1";
  o.interno = false;
  PedidoDeChat pedido;
  pedido.system = "Seja breve.";
  pedido.ferramentas.push_back({"ler", "Lê um arquivo", ValorJson(ojson{{"type", "object"}})});
  const auto r = conversar(t, perfil(ProviderKind::openai, "/v1/"), {OutMessage("user", "oi")}, o, pedido);
  ASSERT_FALSE(r.falha) << (r.llm() ? r.llm()->error() : "?");

  EXPECT_EQ(r.texto(), resposta);
  EXPECT_EQ(r.raciocinio(), "pensei em 🤔");
  const LlmEvent* f = r.primeiro("ferramentas");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->pedidos.size(), 2u);
  EXPECT_EQ(f->pedidos[0].id, "c0");
  EXPECT_EQ(f->pedidos[0].argumentos.json(), ojson({{"caminho", "ç.txt"}}));
  EXPECT_EQ(f->pedidos[1].nome, "ver");
  ASSERT_EQ(r.eventos.back().tipo, "done");
  EXPECT_EQ(r.eventos.back().usage->json(), ojson({{"prompt_tokens", 11}, {"completion_tokens", 22}}));

  ASSERT_EQ(fake.pedidos().size(), 1u);
  const auto& p = fake.pedidos()[0];
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer sk-teste");
  EXPECT_EQ(p.cabecalho("Accept"), "text/event-stream");
  EXPECT_EQ(p.cabecalho("User-Agent"), "ChatZereziIA/9.9.9");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Client"), "varnoque-zu");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Web"), "auto");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Mode"), "chat");
  EXPECT_EQ(p.cabecalho("X-Zerezi-Conversation"), "conv-1");
  EXPECT_FALSE(p.cabecalho("X-Zerezi-Interno"));
  EXPECT_FALSE(p.cabecalho("X-Zerezi-Modo")); // loopback is not the house
  const ojson enviado = ojson::parse(p.corpo);
  EXPECT_EQ(enviado.dump(), ojson::parse(R"({"model": "m1", "stream": true,
    "messages": [{"role": "system", "content": "Seja breve."}, {"role": "user", "content": "oi"}],
    "tools": [{"type": "function", "function": {"name": "ler", "description": "Lê um arquivo", "parameters": {"type": "object"}}}],
    "reasoning_effort": "high"})").dump());
}

TEST_F(Transportes, OpenAiWithoutDoneStillFinishesAndAWholeJsonBodyIsRead) {
  fake.responder("POST", "/v1/chat/completions",
                 RoteiroDaResposta::emPedacos(formato::sseOpenAi(
                     {formato::deltaOpenAi("a"),
                      R"({"choices": [{"delta": {"tool_calls": [{"function": {"name": "ler", "arguments": "{}"}}]}}]})",
                      R"({"choices": [{"index": 0, "delta": {}, "finish_reason": "length"}]})"},
                     false)));
  OpenAiCompat t("varnoque-zu", "1");
  auto p = perfil(ProviderKind::openai, "/v1");
  auto r = conversar(t, p, {OutMessage("user", "oi")});
  ASSERT_FALSE(r.falha);
  ASSERT_EQ(r.eventos.size(), 3u);
  EXPECT_EQ(r.eventos[1].pedidos[0].id, "ler_0");
  EXPECT_TRUE(r.eventos[2].cortada);

  fake.responder("POST", "/v1/chat/completions",
                 RoteiroDaResposta::inteira(200, R"({"choices": [{"message": {"content": "inteiro"}}], "usage": {"t": 1}})"));
  r = conversar(t, p, {OutMessage("user", "oi")});
  ASSERT_FALSE(r.falha);
  EXPECT_EQ(r.texto(), "inteiro");
  EXPECT_EQ(r.eventos.back().usage->json()["t"], 1);

  fake.responder("POST", "/v1/chat/completions", RoteiroDaResposta::inteira(200, "<html>oops</html>"));
  r = conversar(t, p, {OutMessage("user", "oi")});
  ASSERT_TRUE(r.llm());
  EXPECT_EQ(r.llm()->error(), "Resposta não reconhecida do provedor.");
}

TEST_F(Transportes, FailedStatusesNameTheProviderThatRefused) {
  const std::string semSaldo = R"({"error": {"message": "no", "type": "billing"}})";
  fake.responder("POST", "/v1/chat/completions", RoteiroDaResposta::inteira(402, semSaldo));
  fake.responder("POST", "/a/messages", RoteiroDaResposta::inteira(402, semSaldo));
  fake.responder("POST", "/g/models/m1:streamGenerateContent", RoteiroDaResposta::inteira(402, semSaldo));

  OpenAiCompat openai("varnoque-zu", "1");
  AnthropicTransport anthropic("1");
  GeminiTransport gemini("1");
  struct Caso {
    LlmTransport* t;
    ProviderProfile perfil;
    bool comTipo;
  } casos[] = {{&openai, perfil(ProviderKind::openai, "/v1", "OpenRouter"), true},
               {&anthropic, perfil(ProviderKind::anthropic, "/a", "OpenRouter"), false},
               {&gemini, perfil(ProviderKind::gemini, "/g", "OpenRouter"), false}};
  for (auto& c : casos) {
    const auto r = conversar(*c.t, c.perfil, {OutMessage("user", "oi")});
    ASSERT_TRUE(r.llm()) << c.perfil.baseUrl;
    EXPECT_EQ(r.llm()->error(), "Sem saldo disponível em OpenRouter (HTTP 402): no") << c.perfil.baseUrl;
    EXPECT_EQ(r.llm()->status(), 402);
    EXPECT_EQ(r.llm()->tipo().has_value(), c.comTipo);
    EXPECT_TRUE(r.eventos.empty());
  }

  // Without a name the host stands in.
  const auto r = conversar(openai, perfil(ProviderKind::openai, "/v1", ""), {OutMessage("user", "oi")});
  ASSERT_TRUE(r.llm());
  EXPECT_EQ(r.llm()->error(), "Sem saldo disponível em 127.0.0.1 (HTTP 402): no");

  fake.responder("POST", "/v1/chat/completions",
                 RoteiroDaResposta::inteira(401, R"({"error": {"message": "Incorrect API key provided", "type": "auth"}})"));
  const auto chave = conversar(openai, perfil(ProviderKind::openai, "/v1"), {OutMessage("user", "oi")});
  ASSERT_TRUE(chave.llm());
  EXPECT_EQ(chave.llm()->error(), "Incorrect API key provided");
  EXPECT_EQ(chave.llm()->tipo(), "auth");
  ASSERT_NE(chave.llm()->detalhes(), nullptr);
}

TEST_F(Transportes, AnErrorInsideTheStreamEndsItWithTheProvidersText) {
  fake.responder("POST", "/v1/chat/completions",
                 RoteiroDaResposta::emPedacos(formato::sseOpenAi(
                     {formato::deltaOpenAi("parcial"), R"({"error": {"message": "Upstream model failed mid answer"}})",
                      formato::deltaOpenAi("nunca")})));
  OpenAiCompat t("varnoque-zu", "1");
  const auto r = conversar(t, perfil(ProviderKind::openai, "/v1"), {OutMessage("user", "oi")});
  EXPECT_EQ(r.texto(), "parcial");
  ASSERT_TRUE(r.llm());
  EXPECT_EQ(r.llm()->error(), "Upstream model failed mid answer");
  EXPECT_FALSE(r.llm()->status());
  EXPECT_FALSE(r.primeiro("done"));
}

TEST_F(Transportes, OpenAiReadsTheSameEventsWhereverTheChunksAreCut) {
  // Lines end in LF, CR LF and CR; the error comes after text, so a chunk
  // holding both must still hand on the text before it fails.
  std::string corpo = "data: " + formato::deltaOpenAi("Olá, ") + "\r\n\r\n";
  corpo += ": comentário\n\n";
  corpo += "data: " + chunk({{"reasoning_content", "pensei 🤔"}}) + "\r\r";
  corpo += "data: " + formato::deltaOpenAi("ação — 日本語 😀") + "\n\n";
  corpo += "data: " + chunk({{"tool_calls", {{{"index", 0}, {"id", "c0"}, {"function", {{"name", "ler"}, {"arguments", "{\"a\":"}}}}}}}) + "\n\n";
  corpo += "data: " + chunk({{"tool_calls", {{{"index", 0}, {"function", {{"arguments", " \"ç\"}"}}}}}}}) + "\n\n";
  const std::string antesDoErro = corpo;
  corpo += "data: " + std::string(R"({"error": {"message": "Upstream model failed mid answer"}})") + "\n\n";
  corpo += "data: " + formato::deltaOpenAi("nunca") + "\n\n";

  struct Caso {
    std::string corpo;
    std::string texto;
    std::optional<std::string> erro;
  };
  const std::vector<Caso> casos = {
      {antesDoErro + "data: [DONE]\n\ndata: " + formato::deltaOpenAi("depois") + "\n\n", "Olá, ação — 日本語 😀", {}},
      {antesDoErro + "data: " + formato::deltaOpenAi(" fim sem quebra"), "Olá, ação — 日本語 😀 fim sem quebra", {}},
      {corpo, "Olá, ação — 日本語 😀", "Upstream model failed mid answer"},
  };
  OpenAiCompat t("varnoque-zu", "1");
  for (const auto& c : casos) {
    for (std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(13),
                          std::size_t(64), c.corpo.size()}) {
      SCOPED_TRACE(c.texto + ", chunks of " + std::to_string(n));
      fake.responder("POST", "/v1/chat/completions", RoteiroDaResposta::emPedacos(formato::cortar(c.corpo, n)));
      const auto r = conversar(t, perfil(ProviderKind::openai, "/v1"), {OutMessage("user", "oi")});
      EXPECT_EQ(r.texto(), c.texto);
      EXPECT_EQ(r.raciocinio(), "pensei 🤔");
      if (c.erro) {
        ASSERT_TRUE(r.llm());
        EXPECT_EQ(r.llm()->error(), *c.erro);
        EXPECT_FALSE(r.primeiro("done"));
        continue;
      }
      ASSERT_FALSE(r.falha);
      const LlmEvent* f = r.primeiro("ferramentas");
      ASSERT_TRUE(f);
      ASSERT_EQ(f->pedidos.size(), 1u);
      EXPECT_EQ(f->pedidos[0].argumentos.json(), ojson({{"a", "ç"}}));
      EXPECT_EQ(r.eventos.back().tipo, "done");
    }
  }
}

TEST_F(Transportes, CancellingTheAnswerAbortsTheRequest) {
  auto roteiro = RoteiroDaResposta::emPedacos({formato::sseOpenAi({formato::deltaOpenAi("começo")}, false)[0]});
  roteiro.parar = true; // then silence, connection open
  fake.responder("POST", "/v1/chat/completions", roteiro);
  OpenAiCompat t("varnoque-zu", "1");
  ChatOptions o;
  o.cancelamento = CancelamentoDaResposta();
  // Cancelled once the first words arrived, however long they took.
  const CancelamentoDaResposta cancelar = *o.cancelamento;
  auto lerECancelar = [&](base::Fluxo<LlmEvent> f) -> base::Tarefa<Resultado> {
    Resultado r;
    try {
      while (auto e = co_await f.proximo()) {
        if (e->tipo == "delta") cancelarDepois(cancelar, 0ms);
        r.eventos.push_back(std::move(*e));
      }
    } catch (...) {
      r.falha = std::current_exception();
    }
    co_return r;
  };
  auto cancelado = t.chat("sk-teste", {OutMessage("user", "oi")}, "m1", o, perfil(ProviderKind::openai, "/v1"));
  const auto r = base::rodar(lerECancelar(std::move(cancelado)));
  EXPECT_EQ(r.texto(), "começo");
  EXPECT_TRUE(r.cancelada());
  EXPECT_TRUE(teste::esperarAte([&] { return fake.desligadosPeloCliente() == 1; }, 2000ms));

  // Dropping the stream mid-answer closes the connection too.
  fake.esquecerPedidos();
  auto fluxo = t.chat("k", {OutMessage("user", "oi")}, "m", ChatOptions{}, perfil(ProviderKind::openai, "/v1"));
  auto primeiro = [&]() -> base::Tarefa<std::optional<LlmEvent>> {
    auto e = co_await fluxo.proximo();
    co_return e;
  };
  auto e = base::rodar(primeiro());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->texto, "começo");
  { auto morto = std::move(fluxo); }
  EXPECT_TRUE(teste::esperarAte([&] { return fake.desligadosPeloCliente() == 2; }, 2000ms));
}

// ---- Anthropic ----

TEST_F(Transportes, AnthropicSendsItsRequestAndReadsThinkingAndTools) {
  const std::vector<std::string> eventos = {
      R"({"type": "message_start", "message": {"usage": {"input_tokens": 50}}})",
      R"({"type": "content_block_start", "index": 0, "content_block": {"type": "thinking", "thinking": ""}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "thinking_delta", "thinking": "Vejamos… "}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "thinking_delta", "thinking": "ok"}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "signature_delta", "signature": "sig=="}})",
      R"({"type": "content_block_stop", "index": 0})",
      R"({"type": "content_block_start", "index": 1, "content_block": {"type": "text", "text": ""}})",
      R"({"type": "content_block_delta", "index": 1, "delta": {"type": "text_delta", "text": "Lendo ç😀"}})",
      R"({"type": "content_block_start", "index": 2, "content_block": {"type": "tool_use", "id": "toolu_1", "name": "ler"}})",
      R"({"type": "content_block_delta", "index": 2, "delta": {"type": "input_json_delta", "partial_json": "{\"caminho\": "}})",
      R"({"type": "content_block_delta", "index": 2, "delta": {"type": "input_json_delta", "partial_json": "\"a.txt\"}"}})",
      R"({"type": "message_delta", "delta": {"stop_reason": "tool_use"}, "usage": {"output_tokens": 30}})",
      R"({"type": "message_stop"})",
  };
  std::string corpo;
  for (const auto& s : formato::sseAnthropic(eventos)) corpo += s;
  fake.responder("POST", "/v1/messages", RoteiroDaResposta::emPedacos(formato::cortar(corpo, 5)));

  AnthropicTransport t("4.0");
  ChatOptions o;
  o.thinking = "medium";
  PedidoDeChat pedido;
  pedido.system = "S";
  pedido.temperature = 0.7;
  auto fluxo = t.chat("sk-ant-oat01-conta", {OutMessage("user", "leia")}, "claude-opus-4-6", o,
                      perfil(ProviderKind::anthropic, "/v1/"), pedido);
  const auto r = base::rodar(lerTudo(std::move(fluxo)));
  ASSERT_FALSE(r.falha);
  EXPECT_EQ(r.texto(), "Lendo ç😀");
  EXPECT_EQ(r.raciocinio(), "Vejamos… ok");
  const LlmEvent* f = r.primeiro("ferramentas");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->pedidos[0].argumentos.json(), ojson({{"caminho", "a.txt"}}));
  ASSERT_EQ(f->blocos.size(), 1u);
  EXPECT_EQ(f->blocos[0].json(), ojson({{"type", "thinking"}, {"thinking", "Vejamos… ok"}, {"signature", "sig=="}}));
  EXPECT_EQ(r.eventos.back().usage->json(), ojson({{"output_tokens", 30}}));

  ASSERT_EQ(fake.pedidos().size(), 1u);
  const auto& p = fake.pedidos()[0];
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer sk-ant-oat01-conta");
  EXPECT_EQ(p.cabecalho("anthropic-beta"), "oauth-2025-04-20");
  EXPECT_FALSE(p.cabecalho("x-api-key"));
  EXPECT_EQ(p.cabecalho("anthropic-version"), "2023-06-01");
  EXPECT_EQ(p.cabecalho("Accept"), "text/event-stream");
  EXPECT_EQ(p.cabecalho("User-Agent"), "ChatZereziIA/4.0");
  EXPECT_EQ(ojson::parse(p.corpo).dump(), ojson::parse(R"({"model": "claude-opus-4-6", "max_tokens": 24576,
    "stream": true, "system": "S", "thinking": {"type": "adaptive"}, "output_config": {"effort": "medium"},
    "messages": [{"role": "user", "content": [{"type": "text", "text": "leia"}]}]})").dump());
}

// ---- Gemini ----

TEST_F(Transportes, GeminiSendsItsRequestAndReadsToTheEnd) {
  const std::vector<std::string> chunks = {
      R"({"candidates": [{"content": {"role": "model", "parts": [{"text": "pensa", "thought": true}]}}]})",
      R"({"candidates": [{"content": {"parts": [{"text": "Olá ç"}]}}]})",
      R"({"candidates": [{"content": {"parts": [{"text": "😀"}, {"functionCall": {"name": "ler", "args": {"a": 1}}}]}}],
          "usageMetadata": {"totalTokenCount": 8}})",
  };
  std::vector<std::string> compactos;
  for (const auto& c : chunks) compactos.push_back(ojson::parse(c).dump());
  std::string corpo;
  for (const auto& s : formato::sseGemini(compactos)) corpo += s;
  fake.responder("POST", "/v1beta/models/gemini-2.5-pro:streamGenerateContent",
                 RoteiroDaResposta::emPedacos(formato::cortar(corpo, 4)));

  GeminiTransport t("5.0");
  ChatOptions o;
  o.thinking = "low";
  auto fluxo = t.chat("gk", {OutMessage("user", "oi")}, "models/gemini-2.5-pro", o,
                      perfil(ProviderKind::gemini, "/v1beta/"));
  const auto r = base::rodar(lerTudo(std::move(fluxo)));
  ASSERT_FALSE(r.falha);
  EXPECT_EQ(r.texto(), "Olá ç😀");
  EXPECT_EQ(r.raciocinio(), "pensa");
  ASSERT_TRUE(r.primeiro("ferramentas"));
  EXPECT_EQ(r.primeiro("ferramentas")->pedidos[0].id, "ler_0");
  EXPECT_EQ(r.eventos.back().usage->json()["totalTokenCount"], 8);

  ASSERT_EQ(fake.pedidos().size(), 1u);
  const auto& p = fake.pedidos()[0];
  EXPECT_EQ(p.consulta, "alt=sse");
  EXPECT_EQ(p.cabecalho("x-goog-api-key"), "gk");
  EXPECT_EQ(p.cabecalho("Accept"), "text/event-stream");
  EXPECT_EQ(p.cabecalho("User-Agent"), "ChatZereziIA/5.0");
  EXPECT_EQ(ojson::parse(p.corpo).dump(), ojson::parse(R"({"contents": [{"role": "user", "parts": [{"text": "oi"}]}],
    "generationConfig": {"thinkingConfig": {"thinkingBudget": 1024, "includeThoughts": true}}})").dump());
}

} // namespace
} // namespace zerezi
