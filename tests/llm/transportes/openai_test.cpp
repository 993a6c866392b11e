#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"
#include "llm/transportes/transporte_openai_privado.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/json_aninhado.hpp"

namespace zerezi {
namespace {

using ojson = nlohmann::ordered_json;

RespostaFerramenta resultado(std::string id, std::string nome, int imagens = 0) {
  RespostaFerramenta r;
  r.id = std::move(id);
  r.nome = std::move(nome);
  r.ok = true;
  r.texto = "saida de " + r.id;
  for (int i = 0; i < imagens; ++i) r.imagens.push_back({"QUJD" + std::to_string(i), "image/png"});
  return r;
}

OutMessage ferramenta(std::vector<RespostaFerramenta> respostas) {
  OutMessage m("tool", "");
  m.respostas = std::move(respostas);
  return m;
}

constexpr const char* kOmitida =
    "[imagem já vista antes; omitida para economizar contexto — peça de novo se precisar olhar outra vez]";

TEST(OpenAiMensagens, OnlyTheFourLatestImageResultsSinceThePersonTravel) {
  std::vector<OutMessage> h;
  h.push_back(OutMessage("user", "antes"));
  h.push_back(ferramenta({resultado("velho", "ver", 1)}));
  h.push_back(OutMessage("user", "olhe estas"));
  for (int i = 0; i < 6; ++i) h.push_back(ferramenta({resultado("r" + std::to_string(i), "ver", 1)}));
  // An internal note does not count as the person's message.
  h.push_back(OutMessage("user", "\x1b[0m  <zerezi_contexto_interno tipo=\"nota\">\nx\n</zerezi_contexto_interno>"));

  const auto viajam = transporte::resultadosComImagemQueViajam(h);
  EXPECT_EQ(viajam, (std::set<std::pair<std::size_t, std::size_t>>{{5, 0}, {6, 0}, {7, 0}, {8, 0}}));

  const ojson m = OpenAiCompat::_mensagens(h, "  ", {.builtin = true, .extras = false});
  ASSERT_EQ(m.size(), h.size()); // blank system text sends no system message
  EXPECT_EQ(m[1]["content"], "saida de velho\n" + std::string(kOmitida));
  EXPECT_EQ(m[3]["content"], "saida de r0\n" + std::string(kOmitida));
  EXPECT_EQ(m[4]["content"], "saida de r1\n" + std::string(kOmitida));
  EXPECT_EQ(m[5]["content"], ojson::parse(R"([{"type": "text", "text": "saida de r2"},
    {"type": "image_url", "image_url": {"url": "data:image/png;base64,QUJD0"}}])"));
  EXPECT_EQ(m[5]["tool_call_id"], "r2");
}

TEST(OpenAiMensagens, ImagesOfAnEndpointNotBuiltInFollowInOneUserMessage) {
  std::vector<OutMessage> h{OutMessage("user", "vê"), ferramenta({resultado("a", "print", 1), resultado("b", "texto"),
                                                                   resultado("c", "foto", 2)})};
  const ojson m = OpenAiCompat::_mensagens(h, "Seja breve.", {.builtin = false, .extras = false});
  const ojson esperado = ojson::parse(R"([
    {"role": "system", "content": "Seja breve."},
    {"role": "user", "content": "vê"},
    {"role": "tool", "tool_call_id": "a", "content": "saida de a\n[a imagem deste resultado segue na próxima mensagem]"},
    {"role": "tool", "tool_call_id": "b", "content": "saida de b"},
    {"role": "tool", "tool_call_id": "c", "content": "saida de c\n[a imagem deste resultado segue na próxima mensagem]"},
    {"role": "user", "content": [
      {"type": "text", "text": "[imagem devolvida pela ferramenta print]"},
      {"type": "image_url", "image_url": {"url": "data:image/png;base64,QUJD0"}},
      {"type": "text", "text": "[imagem devolvida pela ferramenta foto]"},
      {"type": "image_url", "image_url": {"url": "data:image/png;base64,QUJD0"}},
      {"type": "image_url", "image_url": {"url": "data:image/png;base64,QUJD1"}}]}
  ])");
  EXPECT_EQ(m, esperado) << m.dump(2);
}

TEST(OpenAiMensagens, ToolCallsAttachmentsAndTheServicesDisplayFields) {
  OutMessage pediu("assistant", "");
  pediu.pedidos.push_back({"c1", "ler", ValorJson(ojson{{"caminho", "a.txt"}}), false, ""});
  pediu.images.push_back({"IGNORADA", "image/png"});
  OutMessage primeira("user", "oi");
  primeira.textoPublico = "oi";
  primeira.mencoesPublicas.push_back(ValorJson(ojson{{"type", "mencao"}, {"text", "@a"}}));
  OutMessage ultima("user", "texto com contexto");
  ultima.textoPublico = "texto";
  ultima.mencoesPublicas.push_back(ValorJson(ojson{{"type", "mencao"}, {"text", "@b"}}));
  ultima.images.push_back({"SU1H", "image/jpeg"});
  ultima.documentos.push_back({"UERG", "application/pdf", "r.pdf"});
  OutMessage sistema("system", "no meio");

  const std::vector<OutMessage> h{primeira, pediu, ferramenta({resultado("c1", "ler")}), sistema, ultima};
  const ojson m = OpenAiCompat::_mensagens(h, "", {.builtin = false, .extras = true});
  const ojson esperado = ojson::parse(R"([
    {"role": "user", "content": "oi", "_zerezi_display_content": "oi"},
    {"role": "assistant", "content": null,
     "tool_calls": [{"id": "c1", "type": "function", "function": {"name": "ler", "arguments": "{\"caminho\":\"a.txt\"}"}}]},
    {"role": "tool", "tool_call_id": "c1", "content": "saida de c1"},
    {"role": "system", "content": "no meio"},
    {"role": "user", "_zerezi_display_content": "texto", "_zerezi_user_metadata": [{"type": "mencao", "text": "@b"}],
     "content": [{"type": "text", "text": "texto com contexto"},
                 {"type": "image_url", "image_url": {"url": "data:image/jpeg;base64,SU1H"}},
                 {"type": "file", "file": {"filename": "r.pdf", "file_data": "data:application/pdf;base64,UERG"}}]}
  ])");
  EXPECT_EQ(m, esperado) << m.dump(2);
  EXPECT_EQ(m.dump(), esperado.dump()); // key order is part of the format

  const ojson semExtras = OpenAiCompat::_mensagens(h, "", {.builtin = false, .extras = false});
  EXPECT_FALSE(semExtras[0].contains("_zerezi_display_content"));
  EXPECT_FALSE(semExtras[4].contains("_zerezi_user_metadata"));
}

std::vector<LlmEvent> lerFluxoOpenAi(const std::vector<std::string>& linhas, bool terminar = true) {
  transporte::LeitorDoFluxoOpenAi leitor("Prov");
  std::vector<LlmEvent> ev;
  for (const auto& l : linhas) {
    leitor.linha(l, ev);
    if (leitor.acabou()) break;
  }
  if (terminar) leitor.terminar(ev);
  return ev;
}

std::vector<std::string> tiposDoFluxoOpenAi(const std::vector<LlmEvent>& ev) {
  std::vector<std::string> t;
  for (const auto& e : ev) t.push_back(e.tipo);
  return t;
}

TEST(OpenAiFluxo, TextReasoningToolsAndUsage) {
  const auto ev = lerFluxoOpenAi({
      ": comentário",
      "event: x",
      "data:",
      "data: não é json",
      "data: [1]",
      R"(data: {"choices": [{"delta": {"reasoning_content": "pens"}}]})",
      R"(data:{"choices": [{"delta": {"reasoning": "ando"}}, {"index": 1, "delta": {"content": "outra", "reasoning": "r1"}}]})",
      R"(data: {"choices": [{"delta": {"content": "Olá"}}]})",
      R"(data: {"choices": [{"delta": {"content": [{"type": "text", "text": " mundo"}, {"type": "image", "text": "x"}]}}]})",
      R"(data: {"choices": [{"index": 1, "delta": {"tool_calls": [{"index": 1, "id": "b", "function": {"name": "ler", "arguments": "{\"x\""}}]}}]})",
      R"(data: {"choices": [{"delta": {"tool_calls": [{"id": "a", "function": {"name": "buscar", "arguments": "{}"}}, {"index": 1.0, "function": {"arguments": ": 2}"}}]}}]})",
      R"(data: {"choices": [{"index": 1, "finish_reason": "length", "delta": {}}], "usage": {"prompt_tokens": 3}})",
      R"(data: {"choices": [], "usage": {"prompt_tokens": 5, "completion_tokens": 7}})",
      "data: [DONE]",
      R"(data: {"choices": [{"delta": {"content": "depois do fim"}}]})",
  });
  ASSERT_EQ(tiposDoFluxoOpenAi(ev), (std::vector<std::string>{"reasoning", "reasoning", "reasoning", "delta", "delta", "ferramentas",
                                                 "done"}));
  EXPECT_EQ(ev[0].reasoning, "pens");
  EXPECT_EQ(ev[1].reasoning, "ando");
  EXPECT_EQ(ev[2].reasoning, "r1");
  EXPECT_EQ(ev[3].texto, "Olá");
  EXPECT_EQ(ev[4].texto, " mundo");
  ASSERT_EQ(ev[5].pedidos.size(), 2u);
  EXPECT_EQ(ev[5].pedidos[0].nome, "buscar");
  EXPECT_EQ(ev[5].pedidos[1].id, "b");
  EXPECT_EQ(ev[5].pedidos[1].argumentos.json(), ojson({{"x", 2}}));
  EXPECT_EQ(ev[6].usage->json(), ojson({{"prompt_tokens", 5}, {"completion_tokens", 7}}));
  EXPECT_FALSE(ev[6].cortada); // "length" came on choice 1
}

// A chunk nested deeper than any provider writes (an error once overflowed
// the stack when written out for the person) is skipped, and so are tool
// arguments that deep: the model is told they were malformed.
TEST(OpenAiFluxo, ALineOrArgumentsNestedTooDeepAreNotReadNotACrash) {
  const std::string fundo = jsonAninhado(200000);
  const auto ev = lerFluxoOpenAi({
      "data: {\"error\": " + fundo + "}",
      "data: {\"choices\": [{\"delta\": {\"content\": " + fundo + "}}]}",
      R"(data: {"choices": [{"delta": {"tool_calls": [{"id": "a", "function": {"name": "ler", "arguments": ")" +
          jsonAninhado(200000, "1") + R"("}}]}}]})",
      R"(data: {"choices": [{"delta": {"content": "ok"}}]})",
  });
  ASSERT_EQ(tiposDoFluxoOpenAi(ev), (std::vector<std::string>{"delta", "ferramentas", "done"}));
  EXPECT_EQ(ev[0].texto, "ok");
  ASSERT_EQ(ev[1].pedidos.size(), 1u);
  EXPECT_TRUE(ev[1].pedidos[0].argumentosIlegiveis);
}

TEST(OpenAiFluxo, LengthOnTheFirstChoiceCutsAndAStreamWithoutDoneStillFinishes) {
  const auto ev = lerFluxoOpenAi({R"(data: {"choices": [{"delta": {"content": "a"}, "finish_reason": "length"}]})",
                       R"(data: {"choices": [{"delta": {}, "finish_reason": ""}]})"});
  ASSERT_EQ(tiposDoFluxoOpenAi(ev), (std::vector<std::string>{"delta", "done"}));
  EXPECT_TRUE(ev[1].cortada);
  EXPECT_FALSE(ev[1].usage);
}

TEST(OpenAiFluxo, AnIndexBeyondTheIntegerRangeIsClampedNotUndefined) {
  const auto ev = lerFluxoOpenAi({R"(data: {"choices": [{"delta": {"tool_calls": [{"index": 1e30, "function": {"name": "ler"}}, )"
                       R"({"index": -1e30, "function": {"name": "ver"}}]}}]})"});
  ASSERT_EQ(tiposDoFluxoOpenAi(ev), (std::vector<std::string>{"ferramentas", "done"}));
  ASSERT_EQ(ev[0].pedidos.size(), 2u);
  EXPECT_EQ(ev[0].pedidos[0].id, "ver_-9223372036854775808");
  EXPECT_EQ(ev[0].pedidos[1].id, "ler_9223372036854775807");
}

TEST(OpenAiFluxo, WritingProgressEveryTwentyLines) {
  transporte::LeitorDoFluxoOpenAi leitor;
  std::vector<LlmEvent> ev;
  auto chamada = [&](const std::string& args, const std::string& nome = {}) {
    ojson fn = {{"arguments", args}};
    if (!nome.empty()) fn["name"] = nome;
    ojson c = {{"choices", {{{"delta", {{"tool_calls", {{{"index", 0}, {"function", fn}}}}}}}}}};
    leitor.linha("data: " + c.dump(), ev);
  };
  chamada(R"({"caminho": "src/app.cpp", "conteudo": ")", "escrever_arquivo");
  for (int i = 0; i < 45; ++i) chamada("linha\\n");
  std::vector<std::int64_t> linhas;
  for (const auto& e : ev) {
    ASSERT_EQ(e.tipo, "escrevendo");
    EXPECT_EQ(e.texto, "app.cpp");
    EXPECT_EQ(e.ferramenta, "escrever_arquivo");
    linhas.push_back(e.linhas);
  }
  EXPECT_EQ(linhas, (std::vector<std::int64_t>{20, 40}));
}

// Each event as one line of text, tool calls and usage included.
std::vector<std::string> resumoDoFluxoOpenAi(const std::vector<LlmEvent>& ev) {
  std::vector<std::string> r;
  for (const auto& e : ev) {
    std::string l = e.tipo + "|" + e.texto + "|" + e.reasoning + "|" + std::to_string(e.linhas) + "|" +
                    (e.cortada ? "cortada" : "") + "|" + (e.usage ? e.usage->json().dump() : "");
    for (const auto& p : e.pedidos) {
      l += "|" + p.id + ":" + p.nome + ":" + (p.argumentosIlegiveis ? "!" + p.textoBruto : p.argumentos.json().dump());
    }
    r.push_back(std::move(l));
  }
  return r;
}

TEST(OpenAiFluxo, TheUsualChunkReadsAsTheFullParseReadsIt) {
  // Each stream is read as it is and with a field that only the full parse
  // takes ("zerezi_x" is looked for and ignored): the events must agree.
  const std::vector<std::vector<std::string>> fluxos = {
      {R"({"id":"c1","object":"chat.completion.chunk","created":1700000000,"model":"m","system_fingerprint":"fp",)"
       R"("choices":[{"index":0,"delta":{"role":"assistant","content":""},"logprobs":null,"finish_reason":null}]})",
       R"({"choices":[{"index":0,"delta":{"content":"Olá, ação — 日本語 😀"},"finish_reason":null}]})",
       R"({"choices":[{"index":0,"delta":{},"finish_reason":"length"}]})"},
      {R"({"choices":[{"delta":{"content":"aspas \" barra \\ \/ quebra \n tab \t \b \f \r fim"}}]})",
       R"({"choices":[{"delta":{"content":"\u00e7 e \ud83d\ude00"}}]})",
       R"({"choices":[{"delta":{"content":"\ud800 sozinho"}}]})"},
      {R"( { "choices" : [ { "index" : 0 , "delta" : { "content" : "espaços" } } ] } )",
       R"({"choices":[{"index":0,"delta":{"content":"a","content":"b"}}]})",
       R"({"choices":[{"index":1,"delta":{"content":"outra escolha"},"finish_reason":"length"},)"
       R"({"index":0,"delta":{"content":"primeira"}}]})",
       R"({"choices":[{"index":0.0,"delta":{"content":"índice fracionário"}}]})",
       R"({"choices":[{"index":-0,"delta":{"content":"menos zero"}}],"x":[1,-2,3.5,1e3,true,false,null,{"a":[]}]})",
       R"({"choices":[{"index":007,"delta":{"content":"zeros à esquerda"}}]})",
       R"({"choices":[{"index":0,"delta":{"content":null}},{"index":0,"delta":null},{"index":null}]})",
       R"({"choices":null})", R"({"choices":{}})", R"({"choices":[1]})", R"({})"},
      {R"({"choices":[{"delta":{"content":"sem fim"}}])", R"({"choices":[{"delta":{"content":"lixo"}}]} x)",
       R"({"choices":[{"delta":{"content":"controle )" "\x01" R"("}}]})",
       R"({"choices":[{"delta":{"content":"bytes )" "\xFF" R"("}}]})",
       R"({"choices":[{"delta":{"content":5}}]})", R"({"choices":[{"delta":{"content":[{"type":"text","text":"t"}]}}]})"},
      {R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":0,"id":"c0","type":"function",)"
       R"("function":{"name":"escrever_arquivo","arguments":"{\"caminho\": \"src/a.cpp\", \"conteudo\": \""}}]}}]})",
       R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":0,"function":{"arguments":"x\\n"}}]}}]})",
       R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":1,"id":7,"function":{"name":"ler","arguments":"{}"}}]}}]})",
       R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":2,"id":null,"function":null},)"
       R"({"index":3,"function":{"name":"ver","arguments":"{\"a\":"}}]}}]})",
       R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":0,"function":{"arguments":"\"}"}}]}}]})"},
  };
  for (std::size_t i = 0; i < fluxos.size(); ++i) {
    std::vector<std::string> comum, completo;
    for (const auto& j : fluxos[i]) {
      comum.push_back("data: " + j);
      const std::size_t chave = j.find('{');
      completo.push_back("data: " + j.substr(0, chave + 1) + R"("zerezi_x":0,)" + j.substr(chave + 1));
    }
    // A stream of many writing fragments tells its progress on both paths alike.
    if (i == 4) {
      for (int k = 0; k < 45; ++k) {
        const std::string j = R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":0,"function":{"arguments":"l\\n"}}]}}]})";
        comum.insert(comum.end() - 1, "data: " + j);
        completo.insert(completo.end() - 1, "data: {\"zerezi_x\":0," + j.substr(1));
      }
    }
    SCOPED_TRACE("stream " + std::to_string(i));
    const auto rapido = resumoDoFluxoOpenAi(lerFluxoOpenAi(comum));
    EXPECT_EQ(rapido, resumoDoFluxoOpenAi(lerFluxoOpenAi(completo)));
    EXPECT_GE(rapido.size(), 2u);
  }
}

TEST(OpenAiFluxo, AnErrorEntryFailsWithTheProvidersText) {
  try {
    lerFluxoOpenAi({R"(data: {"choices": [{"delta": {"content": "a"}}]})",
         R"(data: {"error": {"message": "The upstream model crashed while answering"}})"});
    FAIL() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.error(), "The upstream model crashed while answering");
    EXPECT_FALSE(e.status());
    EXPECT_FALSE(e.tipo());
    EXPECT_EQ(e.detalhes(), nullptr);
  }
  EXPECT_NO_THROW(lerFluxoOpenAi({R"(data: {"error": null, "choices": []})"}));
}

TEST(OpenAiFluxo, GenerationProgressFromTheDeltaOrTheChunk) {
  const auto ev = lerFluxoOpenAi({
      R"(data: {"generation": {"kind": "image", "provenance": "house_gpu", "state": "queued", "queuePosition": 2}, "choices": [{"delta": {}}]})",
      R"(data: {"choices": [{"delta": {"generation": {"kind": "video", "provenance": "external", "state": "running", "queuePosition": 3, "estimatedSeconds": 40}}}]})",
      R"(data: {"choices": [{"delta": {"generation": {"kind": "audio", "provenance": "external", "state": "running"}}}]})",
  });
  ASSERT_EQ(tiposDoFluxoOpenAi(ev), (std::vector<std::string>{"generation", "generation", "done"}));
  EXPECT_EQ(ev[0].geracao->json()["queuePosition"], 2);
  EXPECT_FALSE(ev[1].geracao->json().contains("queuePosition"));
  EXPECT_EQ(ev[1].geracao->json()["estimatedSeconds"], 40);
}

TEST(OpenAiWholeJson, ReadsTextToolsAndUsageOrFailsPlainly) {
  const auto ev = OpenAiCompat::_wholeJson(R"({"choices": [{"message": {"content": "pronto",
    "tool_calls": [{"id": "t", "function": {"name": "ler", "arguments": "{\"a\": 1}"}}, {"function": {"name": "ver"}}]},
    "finish_reason": "length"}], "usage": {"total_tokens": 9}})");
  ASSERT_EQ(tiposDoFluxoOpenAi(ev), (std::vector<std::string>{"delta", "ferramentas", "done"}));
  EXPECT_EQ(ev[1].pedidos[1].id, "ver_1");
  EXPECT_EQ(ev[2].usage->json()["total_tokens"], 9);
  EXPECT_FALSE(ev[2].cortada);
  EXPECT_EQ(tiposDoFluxoOpenAi(OpenAiCompat::_wholeJson(R"({"choices": []})")), std::vector<std::string>{"done"});
  for (const char* ruim : {"", "<html>", "[1]", R"({"choices": {"a": 1}})"}) {
    try {
      OpenAiCompat::_wholeJson(ruim);
      ADD_FAILURE() << ruim;
    } catch (const LlmException& e) {
      EXPECT_EQ(e.error(), "Resposta não reconhecida do provedor.");
    }
  }
}

ProviderProfile perfil(std::string base) {
  ProviderProfile p("p");
  p.baseUrl = std::move(base);
  return p;
}

TEST(OpenAiPedido, BodyFieldsInOrder) {
  auto p = perfil("https://api.example/v1//");
  p.modelInfo = ValorJson(ojson{{"m", {{"levels", {" XHigh ", "low"}}}}});
  ChatOptions o;
  o.thinking = "xhigh";
  o.webSearch = true;
  o.modoPlano = true; // not the house: no plan-mode field
  PedidoDeChat pedido;
  pedido.system = "S";
  pedido.temperature = 0.5;
  pedido.ferramentas.push_back({"ler", "Lê", ValorJson(ojson{{"type", "object"}})});
  const ojson corpo = transporte::corpoDoChatOpenAi({OutMessage("user", "oi")}, "m", o, p, pedido);
  EXPECT_EQ(corpo.dump(), ojson::parse(R"({"model": "m", "stream": true,
    "messages": [{"role": "system", "content": "S"}, {"role": "user", "content": "oi"}],
    "tools": [{"type": "function", "function": {"name": "ler", "description": "Lê", "parameters": {"type": "object"}}}],
    "temperature": 0.5, "reasoning_effort": "xhigh", "web_search": true})").dump());

  auto casa = perfil("https://api.zerezi.ai/v1");
  casa.ziVidu = true;
  casa.builtin = true;
  ChatOptions o2;
  o2.thinking = "off";
  o2.modoPlano = true;
  OutMessage m("user", "oi");
  m.textoPublico = "oi";
  const ojson c2 = transporte::corpoDoChatOpenAi({m}, "zu", o2, casa, {});
  EXPECT_EQ(c2.dump(), ojson::parse(R"({"model": "zu", "stream": true,
    "messages": [{"role": "user", "content": "oi", "_zerezi_display_content": "oi"}],
    "reasoning_effort": "off", "enable_thinking": false, "zerezi_plan_mode": true})").dump());
}

TEST(OpenAiPedido, HeadersForTheHouseAndForOthers) {
  OpenAiCompat t("varnoque-zu", "2.0.1", "aparelho-1");
  ChatOptions o;
  o.webMode = "off";
  o.modoCodigo = true;
  o.interno = false;
  o.conversationId = "dazudir-9";
  o.turnId = "t1";
  o.modoPlano = true;
  o.origemChat = "bandeja";
  const CabecalhosDoProvedor casa = transporte::cabecalhosDoChatOpenAi(t, "k", o, perfil("https://zerezi.ai/v1"));
  EXPECT_EQ(casa, (CabecalhosDoProvedor{{"Content-Type", "application/json"},
                                        {"Authorization", "Bearer k"},
                                        {"Accept", "text/event-stream"},
                                        {"User-Agent", "ChatZereziIA/2.0.1"},
                                        {"X-Zerezi-Client", "varnoque-zu"},
                                        {"X-Zerezi-Device", "aparelho-1"},
                                        {"X-Zerezi-Video", "1"},
                                        {"X-Zerezi-Plataforma", "linux"},
                                        {"X-Zerezi-Web", "off"},
                                        {"X-Zerezi-Modo", "code"},
                                        {"X-Zerezi-Plan-Mode", "read-only"},
                                        {"X-Zerezi-Mode", "vibe"},
                                        {"X-Zerezi-Conversation", "dazudir-9"},
                                        {"X-Zerezi-Turn-ID", "t1"},
                                        {"X-Zerezi-Origem-Chat", "bandeja"}}));

  ChatOptions o2;
  o2.webSearch = true;
  o2.modoZu = true;
  o2.conversationId = "dazudir-9";
  o2.turnId = "t1";
  const auto outro = transporte::cabecalhosDoChatOpenAi(t, "", o2, perfil("https://zerezi.ai.example.com/v1"));
  EXPECT_EQ(outro, (CabecalhosDoProvedor{{"Content-Type", "application/json"},
                                         {"Accept", "text/event-stream"},
                                         {"User-Agent", "ChatZereziIA/2.0.1"},
                                         {"X-Zerezi-Client", "varnoque-zu"},
                                         {"X-Zerezi-Web", "on"},
                                         {"X-Zerezi-Zu", "on"},
                                         {"X-Zerezi-Mode", "chat"},
                                         {"X-Zerezi-Conversation", "dazudir-9"},
                                         {"X-Zerezi-Interno", "1"}}));
}

TEST(OpenAiPedido, HouseAddressAndProviderNameForFailures) {
  struct Caso {
    const char* base;
    bool casa;
  } casos[] = {{"https://zerezi.ai", true},         {" https://API.Zerezi.AI/v1 ", true},
               {"https://zerezi.ai.evil.example", false}, {"https://notzerezi.ai/v1", false},
               {"http://127.0.0.1:8080/zerezi.ai", false}, {"não é endereço", false}};
  for (const auto& c : casos) EXPECT_EQ(OpenAiCompat::ehServidorDaCasa(perfil(c.base)), c.casa) << c.base;

  EXPECT_EQ(OpenAiCompat::_url(perfil(" https://a.example/v1/// "), "/chat/completions"),
            "https://a.example/v1/chat/completions");

  auto p = perfil("https://api.outro.example/v1");
  EXPECT_EQ(transporte::provedorDoPerfil(p), "api.outro.example");
  p.name = "Meu Provedor";
  EXPECT_EQ(transporte::provedorDoPerfil(p), "Meu Provedor");
  auto casa = perfil("https://zerezi.ai/v1");
  casa.name = "Zerezi";
  EXPECT_EQ(transporte::provedorDoPerfil(casa), "");
}

} // namespace
} // namespace zerezi
