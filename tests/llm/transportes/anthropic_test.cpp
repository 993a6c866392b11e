#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "llm/transportes/transporte_anthropic_privado.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/json_aninhado.hpp"

namespace zerezi {
namespace {

using ojson = nlohmann::ordered_json;

RespostaFerramenta resultado(std::string id, bool ok, int imagens = 0) {
  RespostaFerramenta r;
  r.id = std::move(id);
  r.nome = "ver";
  r.ok = ok;
  r.texto = "saida";
  for (int i = 0; i < imagens; ++i) r.imagens.push_back({"SU1H", "image/png"});
  return r;
}

TEST(AnthropicMensagens, BlocksInTheirOrderAndToolResults) {
  OutMessage pessoa("user", "leia");
  pessoa.documentos.push_back({"UERG", "application/pdf", "r.pdf"});
  pessoa.images.push_back({"SU1H", "image/jpeg"});
  OutMessage pediu("assistant", "vou ler");
  pediu.blocos.push_back(ValorJson(ojson{{"type", "thinking"}, {"thinking", "hm"}, {"signature", "s"}}));
  pediu.pedidos.push_back({"tu1", "ler", ValorJson(ojson{{"a", 1}}), false, ""});
  OutMessage resultados("tool", "");
  resultados.respostas = {resultado("tu1", true), resultado("tu2", false, 1)};
  const std::vector<OutMessage> h{OutMessage("system", "regra"), pessoa, pediu, resultados};

  const ojson m = AnthropicTransport::_mensagens(h);
  const ojson esperado = ojson::parse(R"([
    {"role": "user", "content": [{"type": "text", "text": "regra"}]},
    {"role": "user", "content": [
      {"type": "document", "source": {"type": "base64", "media_type": "application/pdf", "data": "UERG"}, "title": "r.pdf"},
      {"type": "image", "source": {"type": "base64", "media_type": "image/jpeg", "data": "SU1H"}},
      {"type": "text", "text": "leia"}]},
    {"role": "assistant", "content": [
      {"type": "thinking", "thinking": "hm", "signature": "s"},
      {"type": "text", "text": "vou ler"},
      {"type": "tool_use", "id": "tu1", "name": "ler", "input": {"a": 1}}]},
    {"role": "user", "content": [
      {"type": "tool_result", "tool_use_id": "tu1", "content": "saida"},
      {"type": "tool_result", "tool_use_id": "tu2", "content": [{"type": "text", "text": "saida"},
        {"type": "image", "source": {"type": "base64", "media_type": "image/png", "data": "SU1H"}}], "is_error": true}]}
  ])");
  EXPECT_EQ(m.dump(), esperado.dump()) << m.dump(2);
}

TEST(AnthropicPedido, BodyAndHeaders) {
  ChatOptions o;
  o.thinking = "high";
  PedidoDeChat pedido;
  pedido.system = "S";
  pedido.temperature = 0.3; // not allowed with a thinking budget
  pedido.ferramentas.push_back({"ler", "Lê", ValorJson(ojson{{"type", "object"}})});
  ojson corpo = transporte::corpoDoChatAnthropic({OutMessage("user", "oi")}, "claude-sonnet-4-5", o, pedido);
  EXPECT_EQ(corpo.dump(), ojson::parse(R"({"model": "claude-sonnet-4-5", "max_tokens": 20480, "stream": true,
    "system": "S", "thinking": {"type": "enabled", "budget_tokens": 12288},
    "tools": [{"name": "ler", "description": "Lê", "input_schema": {"type": "object"}}],
    "messages": [{"role": "user", "content": [{"type": "text", "text": "oi"}]}]})").dump());

  PedidoDeChat simples;
  simples.system = " \n";
  simples.temperature = 0.3;
  corpo = transporte::corpoDoChatAnthropic({}, "claude-sonnet-4-5", ChatOptions{}, simples);
  EXPECT_EQ(corpo.dump(), R"({"model":"claude-sonnet-4-5","max_tokens":8192,"stream":true,"temperature":0.3,"messages":[]})");

  AnthropicTransport t("3.0");
  EXPECT_EQ(t._headers("sk-ant-api03-x", true), (CabecalhosDoProvedor{{"Content-Type", "application/json"},
                                                                      {"x-api-key", "sk-ant-api03-x"},
                                                                      {"anthropic-version", "2023-06-01"},
                                                                      {"Accept", "text/event-stream"},
                                                                      {"User-Agent", "ChatZereziIA/3.0"}}));
}

TEST(AnthropicPedido, DocumentSupport) {
  for (const char* m : {"claude-2.1", "claude-instant-1", "claude-3-opus-20240229", "Claude-3-Haiku-20240307",
                        "claude-3-sonnet-x", "claude-3-5-sonnet-20240620", "claude-3-5-sonnet-20240629"}) {
    EXPECT_FALSE(AnthropicTransport::aceitaDocumento(m)) << m;
  }
  for (const char* m : {"claude-3-5-sonnet-20241022", "claude-3-5-haiku-latest", "claude-opus-4-6"}) {
    EXPECT_TRUE(AnthropicTransport::aceitaDocumento(m)) << m;
  }
}

std::vector<LlmEvent> lerFluxoAnthropic(const std::vector<std::string>& jsons) {
  transporte::LeitorDoFluxoAnthropic leitor("Anthropic");
  std::vector<LlmEvent> ev;
  for (const auto& j : jsons) {
    leitor.linha("event: qualquer", ev);
    leitor.linha("data: " + j, ev);
    if (leitor.acabou()) break;
  }
  leitor.terminar(ev);
  return ev;
}

std::vector<std::string> tiposDoFluxoAnthropic(const std::vector<LlmEvent>& ev) {
  std::vector<std::string> t;
  for (const auto& e : ev) t.push_back(e.tipo);
  return t;
}

TEST(AnthropicFluxo, ThinkingGoesBackWithTheToolCalls) {
  const auto ev = lerFluxoAnthropic({
      R"({"type": "message_start", "message": {"usage": {"input_tokens": 99}}})",
      R"({"type": "content_block_start", "index": 0, "content_block": {"type": "thinking"}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "thinking_delta", "thinking": "Pen"}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "thinking_delta", "thinking": "so."}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "signature_delta", "signature": "ab"}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "signature_delta", "signature": "cd"}})",
      R"({"type": "content_block_delta", "index": 5, "delta": {"type": "signature_delta", "signature": "zz"}})",
      R"({"type": "content_block_start", "index": 1, "content_block": {"type": "redacted_thinking", "data": "XYZ"}})",
      R"({"type": "content_block_start", "index": 2, "content_block": {"type": "text", "text": ""}})",
      R"({"type": "content_block_delta", "index": 2, "delta": {"type": "text_delta", "text": "Vou ler."}})",
      R"({"type": "content_block_start", "index": 3, "content_block": {"type": "tool_use", "id": "tu", "name": "ler"}})",
      R"({"type": "content_block_delta", "index": 3, "delta": {"type": "input_json_delta", "partial_json": "{\"a\":"}})",
      R"({"type": "content_block_delta", "index": 3, "delta": {"type": "input_json_delta", "partial_json": "1}"}})",
      R"({"type": "ping"})",
      R"({"type": "message_delta", "delta": {"stop_reason": "tool_use"}, "usage": {"output_tokens": 12}})",
      R"({"type": "message_stop"})",
      R"({"type": "content_block_delta", "index": 2, "delta": {"type": "text_delta", "text": "depois"}})",
  });
  ASSERT_EQ(tiposDoFluxoAnthropic(ev), (std::vector<std::string>{"reasoning", "reasoning", "delta", "ferramentas", "done"}));
  EXPECT_EQ(ev[2].texto, "Vou ler.");
  ASSERT_EQ(ev[3].pedidos.size(), 1u);
  EXPECT_EQ(ev[3].pedidos[0].id, "tu");
  EXPECT_EQ(ev[3].pedidos[0].argumentos.json(), ojson({{"a", 1}}));
  ASSERT_EQ(ev[3].blocos.size(), 2u);
  EXPECT_EQ(ev[3].blocos[0].json(), ojson({{"type", "thinking"}, {"thinking", "Penso."}, {"signature", "abcd"}}));
  EXPECT_EQ(ev[3].blocos[1].json(), ojson({{"type", "redacted_thinking"}, {"data", "XYZ"}}));
  EXPECT_EQ(ev[4].usage->json(), ojson({{"output_tokens", 12}}));
}

TEST(AnthropicFluxo, ThinkingWithoutToolsIsNotHandedOnAndErrorsFail) {
  const auto ev = lerFluxoAnthropic({
      R"({"type": "content_block_start", "index": 0, "content_block": {"type": "thinking"}})",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "thinking_delta", "thinking": "x"}})",
      R"({"type": "content_block_delta", "index": 1, "delta": {"type": "text_delta", "text": "fim"}})",
  });
  EXPECT_EQ(tiposDoFluxoAnthropic(ev), (std::vector<std::string>{"reasoning", "delta", "done"}));
  EXPECT_FALSE(ev[2].usage);

  try {
    lerFluxoAnthropic({R"({"type": "error", "error": {"type": "overloaded_error", "message": "Overloaded"}})"});
    FAIL() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.error(), "Falha HTTP 200: Overloaded");
    EXPECT_FALSE(e.status());
    EXPECT_FALSE(e.tipo());
  }
}

// An event nested deeper than any provider writes (an error once overflowed
// the stack when written out for the person) is skipped.
TEST(AnthropicFluxo, AnEventNestedTooDeepIsNotReadNotACrash) {
  const auto ev = lerFluxoAnthropic({
      R"({"type": "error", "error": )" + jsonAninhado(200000) + "}",
      R"({"type": "content_block_delta", "index": 0, "delta": {"type": "text_delta", "text": "ok"}})",
  });
  EXPECT_EQ(tiposDoFluxoAnthropic(ev), (std::vector<std::string>{"delta", "done"}));
}

} // namespace
} // namespace zerezi
