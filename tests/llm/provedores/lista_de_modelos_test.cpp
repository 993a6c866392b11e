#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/ditado.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using Lista = std::vector<std::string>;

class ListaDeModelos : public ::testing::Test {
protected:
  ProviderProfile perfil(ProviderKind kind, std::string caminho = "/v1/") {
    ProviderProfile p("p");
    p.kind = kind;
    p.baseUrl = servico.endereco() + caminho;
    return p;
  }
  Lista modelos(ProviderProfile& p, std::string chave = "sk-1") {
    return base::rodar(registry::transportFor(p)->models(std::move(chave), p));
  }
  LlmException falha(ProviderProfile& p) {
    try {
      modelos(p);
    } catch (const LlmException& e) {
      return e;
    }
    ADD_FAILURE() << "no LlmException";
    return LlmException("");
  }
  ServicoDeConta servico;
};

TEST_F(ListaDeModelos, OpenAiListFillsModelInfoAndSendsItsHeaders) {
  servico.responder("GET", "/v1/models", RespostaDoServico{200, R"({"data": [
    {"id": "b-model", "reasoning": {"levels": ["low", "high"], "effort": true}, "tools": false, "rotulo": null},
    {"name": "a-model"},
    {"id": ""},
    {"id": "c", "context_window": 8000, "capacidades": {"visao": true}}
  ]})"});
  auto p = perfil(ProviderKind::openai);
  p.modelInfo = ValorJson(nlohmann::ordered_json{{"a-model", {{"status", "old"}}}});

  EXPECT_EQ(modelos(p), (Lista{"a-model", "b-model", "c"}));

  const auto& info = p.modelInfo.json();
  EXPECT_EQ(info.size(), 2u); // a-model has only its id: its old entry is gone
  EXPECT_EQ(info["b-model"]["levels"], nlohmann::ordered_json({"low", "high"}));
  EXPECT_EQ(info["b-model"]["effort"], true);
  EXPECT_FALSE(info["b-model"].contains("rotulo"));
  EXPECT_EQ(info["c"]["context_window"], 8000);
  OpenAiCompat t("varnoque-zu", "1.1.0");
  EXPECT_FALSE(t.suportaFerramentas(p, "b-model"));
  EXPECT_TRUE(t.suportaFerramentas(p, "c"));
  EXPECT_TRUE(t.suportaFerramentas(p, "absent"));

  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto& pedido = servico.pedidos()[0];
  EXPECT_EQ(pedido.cabecalho("Authorization"), "Bearer sk-1");
  EXPECT_EQ(pedido.cabecalho("X-Zerezi-Client"), "varnoque-zu");
  EXPECT_EQ(pedido.cabecalho("User-Agent"), "ChatZereziIA/" + registry::versaoDoApp());
  EXPECT_FALSE(pedido.cabecalho("Accept"));
  EXPECT_FALSE(pedido.cabecalho("X-Zerezi-Plataforma")); // loopback is not the house
}

TEST_F(ListaDeModelos, OpenAiAcceptsABareListAndReportsTheProvidersError) {
  servico.responder("GET", "/v1/models", RespostaDoServico{200, R"(["z", "m", ""])"});
  auto p = perfil(ProviderKind::openai);
  EXPECT_EQ(modelos(p, ""), (Lista{"m", "z"}));
  EXPECT_FALSE(servico.pedidos().back().cabecalho("Authorization"));

  servico.responder("GET", "/v1/models",
                    RespostaDoServico{401, R"({"error": {"message": "Incorrect API key provided here", "type": "auth"}})"});
  auto e = falha(p);
  EXPECT_EQ(e.status(), 401);
  EXPECT_EQ(e.error(), "Incorrect API key provided here");
  EXPECT_EQ(e.tipo(), "auth");
}

TEST_F(ListaDeModelos, AnthropicReadsTheFirstPageWithItsKeyHeaders) {
  servico.responder("GET", "/v1/models",
                    RespostaDoServico{200, R"({"data": [{"id": "claude-b"}, {"id": "claude-a"}], "has_more": true})"});
  auto p = perfil(ProviderKind::anthropic);
  EXPECT_EQ(modelos(p, "sk-ant-api"), (Lista{"claude-a", "claude-b"}));
  const auto& pedido = servico.pedidos().back();
  EXPECT_EQ(pedido.consulta, "limit=100");
  EXPECT_EQ(pedido.cabecalho("x-api-key"), "sk-ant-api");
  EXPECT_EQ(pedido.cabecalho("anthropic-version"), "2023-06-01");
  EXPECT_FALSE(pedido.cabecalho("Authorization"));

  modelos(p, "sk-ant-oat01-conta");
  const auto& porConta = servico.pedidos().back();
  EXPECT_EQ(porConta.cabecalho("Authorization"), "Bearer sk-ant-oat01-conta");
  EXPECT_EQ(porConta.cabecalho("anthropic-beta"), "oauth-2025-04-20");
  EXPECT_FALSE(porConta.cabecalho("x-api-key"));

  servico.responder("GET", "/v1/models", RespostaDoServico{404, R"({"detail": "nope"})"});
  auto e = falha(p);
  EXPECT_EQ(e.status(), 404);
  EXPECT_EQ(e.error(), "Endpoint ou modelo não encontrado (HTTP 404): nope");
}

TEST_F(ListaDeModelos, GeminiKeepsGenerativeModelsWithoutThePrefix) {
  servico.responder("GET", "/v1beta/models", RespostaDoServico{200, R"({"models": [
    {"name": "models/gemini-pro", "supportedGenerationMethods": ["generateContent", "countTokens"]},
    {"name": "models/embedding", "supportedGenerationMethods": ["embedContent"]},
    {"name": "models/aqa"}
  ]})"});
  auto p = perfil(ProviderKind::gemini, "/v1beta///");
  EXPECT_EQ(modelos(p, "g-key"), (Lista{"aqa", "gemini-pro"}));
  const auto& pedido = servico.pedidos().back();
  EXPECT_EQ(pedido.consulta, "pageSize=200");
  EXPECT_EQ(pedido.cabecalho("x-goog-api-key"), "g-key");
  EXPECT_FALSE(pedido.cabecalho("Authorization"));

  servico.responder("GET", "/v1beta/models", RespostaDoServico{500, "boom"});
  auto e = falha(p);
  EXPECT_EQ(e.status(), 500);
  EXPECT_EQ(e.error(), "Provedor com erro (HTTP 500): boom");
}

TEST_F(ListaDeModelos, NoCreditNamesTheProviderThatRefused) {
  const std::string corpo = R"({"error": {"message": "no", "type": "billing"}})";
  servico.responder("GET", "/v1/models", RespostaDoServico{402, corpo});
  servico.responder("GET", "/v1beta/models", RespostaDoServico{402, corpo});
  struct Caso {
    ProviderKind kind;
    const char* caminho;
    const char* nome;
    const char* texto;
  } casos[] = {
      {ProviderKind::openai, "/v1", "Groq", "Sem saldo disponível em Groq (HTTP 402): no"},
      {ProviderKind::anthropic, "/v1", "Anthropic", "Sem saldo disponível em Anthropic (HTTP 402): no"},
      {ProviderKind::gemini, "/v1beta", "", "Sem saldo disponível em 127.0.0.1 (HTTP 402): no"},
  };
  for (const auto& c : casos) {
    auto p = perfil(c.kind, c.caminho);
    p.name = c.nome;
    auto e = falha(p);
    EXPECT_EQ(e.status(), 402);
    EXPECT_EQ(e.error(), c.texto);
  }
}

TEST_F(ListaDeModelos, RefusedConnectionIsANetworkFailure) {
  ProviderProfile p("p");
  p.baseUrl = "http://127.0.0.1:1/v1";
  auto e = falha(p);
  EXPECT_EQ(e.tipo(), "rede");
  EXPECT_EQ(e.error().rfind("Sem conexão com 127.0.0.1: ", 0), 0u) << e.error();
}

TEST_F(ListaDeModelos, DictationCheckReadsTheHealthOfTheSameHost) {
  auto& d = Ditado::instance();
  d.servidorDisponivel.reset();
  auto p = perfil(ProviderKind::openai, "/v1/zu");
  servico.responder("GET", "/health", RespostaDoServico{401, "{}"});
  base::rodar(d.conferirServidor(p, ""));
  EXPECT_FALSE(d.servidorDisponivel.has_value());
  // An empty key still sends the scheme (the server trims the trailing space).
  EXPECT_EQ(servico.pedidos().back().cabecalho("authorization").value_or("").rfind("Bearer", 0), 0u);

  servico.responder("GET", "/health", RespostaDoServico{200, R"({"audio_stt": {"status": "ok"}})"});
  base::rodar(d.conferirServidor(p, "k"));
  EXPECT_EQ(d.servidorDisponivel, true);

  servico.responder("GET", "/health", RespostaDoServico{200, R"({"audio_stt": {"status": "down"}})"});
  base::rodar(d.conferirServidor(p, "k"));
  EXPECT_EQ(d.servidorDisponivel, false);

  servico.responder("GET", "/health", RespostaDoServico{200, "not json"});
  base::rodar(d.conferirServidor(p, "k")); // logged, nothing changes
  EXPECT_EQ(d.servidorDisponivel, false);
}

} // namespace
} // namespace zerezi
