#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"
#include "llm/transportes/transporte_gemini_privado.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/json_aninhado.hpp"

namespace zerezi {
namespace {

using ojson = nlohmann::ordered_json;

TEST(GeminiConteudos, PartsFunctionCallsAndResults) {
  OutMessage pessoa("user", "veja");
  pessoa.images.push_back({"SU1H", "image/jpeg"});
  pessoa.documentos.push_back({"UERG", "application/pdf", "r.pdf"}); // not sent
  OutMessage pediu("assistant", "");
  pediu.pedidos.push_back({"ver_0", "ver", ValorJson(ojson{{"q", 1}}), false, ""});
  OutMessage resultados("tool", "");
  RespostaFerramenta a;
  a.nome = "ver";
  a.ok = true;
  a.texto = "ok";
  a.imagens.push_back({"UE5H", "image/png"});
  RespostaFerramenta b = a;
  b.ok = false;
  b.texto = "falhou";
  b.imagens.clear();
  resultados.respostas = {a, b};
  const ojson c = GeminiTransport::_conteudos({pessoa, pediu, resultados});
  EXPECT_EQ(c.dump(), ojson::parse(R"([
    {"role": "user", "parts": [{"text": "veja"}, {"inline_data": {"mime_type": "image/jpeg", "data": "SU1H"}}]},
    {"role": "model", "parts": [{"functionCall": {"name": "ver", "args": {"q": 1}}}]},
    {"role": "user", "parts": [
      {"functionResponse": {"name": "ver", "response": {"ok": true, "resultado": "ok"}}},
      {"functionResponse": {"name": "ver", "response": {"ok": false, "resultado": "falhou"}}},
      {"inline_data": {"mime_type": "image/png", "data": "UE5H"}}]}
  ])").dump());

  // Before the person's last message the image stays behind with a note.
  const ojson depois = GeminiTransport::_conteudos({resultados, OutMessage("user", "e agora?")});
  EXPECT_EQ(depois[0]["parts"].size(), 2u);
  EXPECT_EQ(depois[0]["parts"][0]["functionResponse"]["response"]["resultado"],
            "ok\n[imagem já vista antes; omitida para economizar contexto — peça de novo se precisar olhar outra vez]");
}

TEST(GeminiPedido, AddressAndGenerationConfig) {
  ProviderProfile p("g");
  p.baseUrl = "https://generativelanguage.example/v1beta//";
  EXPECT_EQ(transporte::enderecoDoChatGemini(p, "models/gemini-2.5-pro"),
            "https://generativelanguage.example/v1beta/models/gemini-2.5-pro:streamGenerateContent?alt=sse");

  ChatOptions automatico;
  PedidoDeChat nada;
  EXPECT_EQ(transporte::corpoDoChatGemini({}, "gemini-2.5-pro", automatico, nada).dump(), R"({"contents":[]})");

  ChatOptions vazio;
  vazio.thinking = "";
  EXPECT_EQ(transporte::corpoDoChatGemini({}, "gemini-2.5-pro", vazio, nada).dump(),
            R"({"contents":[],"generationConfig":{}})");

  ChatOptions desligado;
  desligado.thinking = "off";
  PedidoDeChat pedido;
  pedido.system = "S";
  pedido.temperature = 0.2;
  pedido.ferramentas.push_back({"ler", "Lê", ValorJson(ojson{{"type", "object"}})});
  EXPECT_EQ(transporte::corpoDoChatGemini({}, "gemini-2.5-flash", desligado, pedido).dump(),
            ojson::parse(R"({"contents": [],
              "tools": [{"functionDeclarations": [{"name": "ler", "description": "Lê", "parameters": {"type": "object"}}]}],
              "system_instruction": {"parts": [{"text": "S"}]},
              "generationConfig": {"temperature": 0.2, "thinkingConfig": {"thinkingBudget": 0, "includeThoughts": false}}})")
                .dump());
}

std::vector<LlmEvent> lerFluxoGemini(const std::vector<std::string>& jsons) {
  transporte::LeitorDoFluxoGemini leitor;
  std::vector<LlmEvent> ev;
  for (const auto& j : jsons) leitor.linha("data: " + j, ev);
  leitor.terminar(ev);
  return ev;
}

TEST(GeminiFluxo, TextThoughtsCallsAndUsageToTheEnd) {
  const auto ev = lerFluxoGemini({
      R"({"candidates": [{"content": {"parts": [{"text": "pensando", "thought": true}, {"text": "Olá"}]}}]})",
      "[DONE]",
      R"({"candidates": [{"content": {"parts": [{"functionCall": {"name": "ler", "args": {"a": 1}}},
          {"function_call": {"name": "ler", "args": "x"}}, {"functionCall": {"args": {}}}]}}],
          "usageMetadata": {"totalTokenCount": 4}})",
      R"({"candidates": [{"content": {"parts": [{"text": " depois"}]}}]})",
  });
  std::vector<std::string> tipos;
  for (const auto& e : ev) tipos.push_back(e.tipo);
  ASSERT_EQ(tipos, (std::vector<std::string>{"reasoning", "delta", "delta", "ferramentas", "done"}));
  EXPECT_EQ(ev[0].reasoning, "pensando");
  EXPECT_EQ(ev[2].texto, " depois"); // "[DONE]" does not end the reading
  ASSERT_EQ(ev[3].pedidos.size(), 2u);
  EXPECT_EQ(ev[3].pedidos[0].id, "ler_0");
  EXPECT_EQ(ev[3].pedidos[1].id, "ler_1");
  EXPECT_EQ(ev[3].pedidos[0].argumentos.json(), ojson({{"a", 1}}));
  EXPECT_TRUE(ev[3].pedidos[1].argumentos.json().empty());
  EXPECT_EQ(ev[4].usage->json()["totalTokenCount"], 4);

  try {
    lerFluxoGemini({R"({"error": {"code": 503, "message": "The model is overloaded right now"}})"});
    FAIL() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.error(), "The model is overloaded right now");
    EXPECT_FALSE(e.status());
  }
}

// A chunk nested deeper than any provider writes (an error once overflowed
// the stack when written out for the person) is skipped.
TEST(GeminiFluxo, AChunkNestedTooDeepIsNotReadNotACrash) {
  const auto ev = lerFluxoGemini({"{\"error\": " + jsonAninhado(200000) + "}",
                                  R"({"candidates": [{"content": {"parts": [{"text": "ok"}]}}]})"});
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].texto, "ok");
  EXPECT_EQ(ev[1].tipo, "done");
}

} // namespace
} // namespace zerezi
