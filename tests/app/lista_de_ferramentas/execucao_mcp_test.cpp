// A model's MCP call through Mcp::executar against in-process channels: the
// conversation's scope, the permission gate, the request sent, and what the
// model gets back from each kind of answer.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "tests/app/lista_de_ferramentas/apoio_lista.hpp"
#include "tests/fakes/canal_mcp_falso.hpp"

namespace zerezi {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using Escopo = std::optional<std::set<std::string>>;

FerramentaMcp ferramenta(const std::string& slug, const std::string& nome, bool destrutiva = false) {
  return FerramentaMcp{slug, nome, "faz " + nome, ValorJson(), destrutiva};
}

class ExecucaoMcp : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    teste::limparVizinhos();
    teste::guardarServidores(*store, json::array({
                                         {{"nome", "Alfa"}, {"slug", "alfa"}, {"ligado", true}},
                                         {{"nome", "Beta"}, {"slug", "beta"}, {"ligado", true}},
                                         {{"nome", "Gama"}, {"slug", "gama"}, {"ligado", true}},
                                     }));
    alfa->ferramentas.push_back({{"name", "apagar"},
                                 {"inputSchema", {{"type", "object"}}},
                                 {"annotations", {{"destructiveHint", true}}}});
    teste::servidorPronto("alfa", alfa, {ferramenta("alfa", "echo"), ferramenta("alfa", "apagar", true)});
    teste::servidorPronto("beta", beta, {ferramenta("beta", "echo")});
    auto& mcp = Mcp::instance();
    mcp.escopoDaConversa = [this](std::string id) -> base::Tarefa<Escopo> {
      auto it = escopos.find(id);
      co_return it == escopos.end() ? std::nullopt : it->second;
    };
    escopos["c1"] = std::set<std::string>{"alfa", "gama"};
    Permissoes::instance().aoPerguntar = [this](Capacidade c, std::string pedido) -> base::Tarefa<bool> {
      perguntas.push_back(pedido);
      // As the dialog's "always" button does.
      if (sim && sempre) {
        auto lembrar = Permissoes::instance().lembrarSempre(c, pedido);
        co_await std::move(lembrar);
      }
      co_return sim;
    };
  }
  void TearDown() override {
    Permissoes::instance().aoPerguntar = {};
    Mcp::instance().escopoDaConversa = nullptr;
    teste::limparVizinhos();
    teste::EstadoTeste::TearDown();
  }

  ResultadoMcp executar(const std::string& nome, ordered_json args, std::optional<std::string> conversa = "c1") {
    return base::rodar(Mcp::instance().executar(nome, ValorJson(std::move(args)), std::move(conversa)));
  }
  // The failure's text; empty when the call succeeded.
  std::string falha(const std::string& nome, ordered_json args, std::optional<std::string> conversa = "c1") {
    try {
      executar(nome, std::move(args), std::move(conversa));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  // The uses recorded, newest first.
  std::vector<Registro> historicoMcp() {
    std::vector<Registro> r;
    for (const auto& h : Permissoes::instance().historico())
      if (h.capacidade == "mcp" && h.resultado == "executado pela IA") r.push_back(h);
    return r;
  }

  std::shared_ptr<fakes::CanalMcpFalso> alfa = std::make_shared<fakes::CanalMcpFalso>(
      ordered_json{{"tools", ordered_json::object()}, {"resources", ordered_json::object()}, {"prompts", ordered_json::object()}});
  std::shared_ptr<fakes::CanalMcpFalso> beta = std::make_shared<fakes::CanalMcpFalso>();
  std::map<std::string, Escopo> escopos;
  std::vector<std::string> perguntas;
  bool sim = true;
  bool sempre = false; // a yes is an answer of "always"
};

TEST_F(ExecucaoMcp, TheOfferIsServerToolsInListOrderThenTheResourceThenThePromptTools) {
  auto gama = std::make_shared<fakes::CanalMcpFalso>(ordered_json{{"prompts", ordered_json::object()}});
  teste::servidorPronto("gama", gama,
                        {FerramentaMcp{"gama", "x", "[Servidor MCP: Gama] já rotulada", ValorJson(), false},
                         FerramentaMcp{"gama", "y", "  ", ValorJson(), false}});
  const auto lista = Mcp::instance().especsPara({"gama", "alfa", "beta"});
  EXPECT_EQ(teste::nomes(lista), (std::vector<std::string>{"mcp__alfa__echo", "mcp__alfa__apagar", "mcp__beta__echo",
                                                            "mcp__gama__x", "mcp__gama__y", "mcp_listar_recursos",
                                                            "mcp_ler_recurso", "mcp_listar_prompts", "mcp_usar_prompt"}));
  EXPECT_EQ(lista[3].descricao, "[Servidor MCP: Gama] já rotulada") << "labelled once";
  EXPECT_EQ(lista[4].descricao, "[Servidor MCP: Gama]");
  const auto campo = [&](std::size_t i) { return lista[i].esquema.json()["properties"]["servidor"]; };
  EXPECT_EQ(campo(5)["enum"], ordered_json::array({"alfa"}));
  EXPECT_EQ(campo(7)["enum"], ordered_json::array({"alfa", "gama"}));
  EXPECT_EQ(campo(8)["description"], "Servidor MCP (slug): alfa, gama.");
  EXPECT_EQ(lista[6].esquema.json()["required"], ordered_json::array({"servidor", "uri"}));
  EXPECT_FALSE(lista[5].esquema.json().contains("required"));
  EXPECT_EQ(lista[8].esquema.json()["required"], ordered_json::array({"servidor", "nome"}));
}

TEST_F(ExecucaoMcp, ACallOutsideTheConversationsScopeSendsNothing) {
  const std::string semEscopo = "Não foi possível confirmar os servidores MCP desta conversa; nada foi executado.";
  struct Caso {
    const char* nome;
    std::optional<std::string> conversa;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"mcp__beta__echo", "c1",
       "O servidor MCP Beta não está ligado nesta conversa; nada foi executado. Para usá-lo, abra uma nova conversa "
       "com este MCP."},
      // A conversation the state cannot find must not open every server.
      {"mcp__alfa__echo", "desconhecida", semEscopo},
      {"mcp__alfa", "c1", "Nome de ferramenta MCP inválido: mcp__alfa"},
      {"mcp__zeta__echo", "c1", "Servidor MCP \"zeta\" não está cadastrado."},
  };
  for (const auto& c : casos) EXPECT_EQ(falha(c.nome, {{"message", "oi"}}, c.conversa), c.esperado) << c.nome;

  Mcp::instance().escopoDaConversa = nullptr;
  EXPECT_EQ(falha("mcp__alfa__echo", {{"message", "oi"}}), semEscopo) << "no hook, no way to check";
  EXPECT_EQ(alfa->quantos("tools/call") + beta->quantos("tools/call"), 0);
  EXPECT_TRUE(perguntas.empty()) << "nothing refused is ever asked";

  // Only the events client calls without a conversation, and it skips the scope.
  EXPECT_EQ(executar("mcp__beta__echo", {{"message", "evento"}}, std::nullopt).texto, "Echo: evento");
  EXPECT_EQ(executar("mcp__beta__echo", {{"message", "vazio"}}, "").texto, "Echo: vazio");
}

TEST_F(ExecucaoMcp, AnAllowedCallAsksTheGateSendsTheArgumentsAndIsRecorded) {
  const auto r = executar("mcp__alfa__echo", {{"message", "oi"}, {"n", 2}});
  EXPECT_EQ(r.texto, "Echo: oi");
  EXPECT_TRUE(r.imagens.empty());
  EXPECT_EQ(perguntas, std::vector<std::string>{"Alfa: echo {\"message\":\"oi\",\"n\":2}"});
  ASSERT_EQ(alfa->quantos("tools/call"), 1);
  EXPECT_EQ(alfa->pedidos.back().params.dump(), R"({"name":"echo","arguments":{"message":"oi","n":2}})");
  const auto h = historicoMcp();
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h.front().detalhe, "Alfa: echo") << "no argument summary in the history";
  EXPECT_EQ(h.front().resultado, "executado pela IA");

  // A tool whose own name holds "__" keeps it.
  alfa->responder = [](const std::string& metodo, const ordered_json& p) -> ordered_json {
    if (metodo != "tools/call") return nullptr;
    return {{"content", {{{"type", "text"}, {"text", p["name"].get<std::string>()}}}}};
  };
  EXPECT_EQ(executar("mcp__alfa__b__c", ordered_json::object()).texto, "b__c");
}

// Three mebibytes of text used to reach the model whole.
TEST_F(ExecucaoMcp, WhatReachesTheModelIsCutAtSixtyThousandCharactersWithANote) {
  const std::string grande(3 * 1024 * 1024, 'a');
  const std::string nota =
      "\n\n[... resultado do servidor MCP cortado aqui: passou de 60 mil caracteres; " +
      std::to_string(grande.size() - 60000) + " bytes ficaram de fora]";
  struct Caso {
    const char* nome;
    ordered_json resposta;
    std::string texto;
    bool falha;
  };
  const std::vector<Caso> casos = {
      {"exactly the cap", {{"content", {{{"type", "text"}, {"text", std::string(60000, 'a')}}}}},
       std::string(60000, 'a'), false},
      {"a text", {{"content", {{{"type", "text"}, {"text", grande}}}}}, std::string(60000, 'a') + nota, false},
      {"an error", {{"isError", true}, {"content", {{{"type", "text"}, {"text", grande}}}}},
       std::string(60000, 'a') + nota, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    alfa->responder = [&c](const std::string& metodo, const ordered_json&) -> ordered_json {
      return metodo == "tools/call" ? c.resposta : ordered_json(nullptr);
    };
    if (c.falha) {
      EXPECT_EQ(falha("mcp__alfa__echo", ordered_json::object()), c.texto);
    } else {
      EXPECT_EQ(executar("mcp__alfa__echo", ordered_json::object()).texto, c.texto);
    }
  }
  // The answer given whole as JSON when it has no content, and a resource read.
  alfa->responder = [&grande](const std::string& metodo, const ordered_json&) -> ordered_json {
    if (metodo == "tools/call") return {{"outro", grande}};
    if (metodo == "resources/read") return {{"contents", {{{"uri", "x://a"}, {"text", grande}}}}};
    return nullptr;
  };
  const std::string inteira = ordered_json{{"outro", grande}}.dump();
  EXPECT_EQ(executar("mcp__alfa__echo", ordered_json::object()).texto,
            inteira.substr(0, 60000) +
                "\n\n[... resultado do servidor MCP cortado aqui: passou de 60 mil caracteres; " +
                std::to_string(inteira.size() - 60000) + " bytes ficaram de fora]");
  const auto recurso = executar("mcp_ler_recurso", {{"servidor", "alfa"}, {"uri", "x://a"}}).texto;
  EXPECT_NE(recurso.find("passou de 60 mil caracteres"), std::string::npos);
  EXPECT_LT(recurso.size(), 61000u);
}

TEST_F(ExecucaoMcp, ARefusalReachesTheCallerAndADestructiveToolNeedsConfirmation) {
  sim = false;
  EXPECT_THROW(executar("mcp__alfa__echo", {{"message", "oi"}}), SemPermissao);
  EXPECT_THROW(executar("mcp__alfa__apagar", {{"alvo", "tudo"}}), SemPermissao);
  EXPECT_EQ(alfa->quantos("tools/call"), 0);
  ASSERT_EQ(perguntas.size(), 2u);
  EXPECT_FALSE(perguntas[0].starts_with("[CONFIRMAÇÃO")) << perguntas[0];
  EXPECT_EQ(perguntas[1], "[CONFIRMAÇÃO OBRIGATÓRIA — ação externa sensível]\nAlfa: apagar {\"alvo\":\"tudo\"}");

  // A subscription's address and secret never reach a permission text.
  sim = true;
  alfa->responder = [](const std::string& metodo, const ordered_json&) -> ordered_json {
    if (metodo != "tools/call") return nullptr;
    return {{"content", {{{"type", "text"}, {"text", "{\"ok\":true}"}}}}};
  };
  executar("mcp__alfa__notificacoes_assinar",
           {{"url", "https://exemplo.com/gancho"}, {"segredo", "s3gr3d0"}, {"tipos", {"pedido.criado"}}});
  EXPECT_EQ(perguntas.back(), "Alfa: notificacoes_assinar {\"tipos\":[\"pedido.criado\"]}");
}

// "Always" for one tool of a server whose name has a space names that server,
// that tool and those arguments; nothing else of either server runs unasked.
TEST_F(ExecucaoMcp, AnAlwaysKeepsTheServerTheToolAndTheArgumentsTheDialogShowed) {
  teste::guardarServidores(*store, json::array({{{"nome", "Meu Servidor"}, {"ligado", true}},
                                                {{"nome", "Meu Servidor 2"}, {"ligado", true}}}));
  const std::string um = Mcp::instance().servidores.at(0).slug(), dois = Mcp::instance().servidores.at(1).slug();
  ASSERT_NE(um, dois);
  teste::servidorPronto(um, {"a", "b", "notificacoes_assinar"});
  teste::servidorPronto(dois, {"a"});
  escopos["c2"] = std::set<std::string>{um, dois};
  const auto chamar = [&](const std::string& servidor, const std::string& ferramenta, ordered_json args) {
    return falha("mcp__" + servidor + "__" + ferramenta, std::move(args), "c2");
  };

  sempre = true;
  ASSERT_EQ(chamar(um, "a", {{"x", 1}, {"y", "z"}}), "");
  ASSERT_EQ(perguntas.size(), 1u);
  sempre = false;
  sim = false;
  struct Caso {
    std::string servidor;
    const char* ferramenta;
    ordered_json args;
    bool passa;
  };
  const Caso casos[] = {
      {um, "a", {{"x", 1}, {"y", "z"}}, true},
      {um, "a", {{"y", "z"}, {"x", 1}}, true},
      {um, "a", {{"x", 2}, {"y", "z"}}, false},
      {um, "a", {{"x", 1}}, false},
      {um, "a", {{"x", 1}, {"y", "z"}, {"w", true}}, false},
      {um, "b", {{"x", 1}, {"y", "z"}}, false},
      {dois, "a", {{"x", 1}, {"y", "z"}}, false},
  };
  for (const auto& c : casos) {
    perguntas.clear();
    const std::string rotulo = c.servidor + " " + c.ferramenta + " " + c.args.dump();
    EXPECT_EQ(chamar(c.servidor, c.ferramenta, c.args).empty(), c.passa) << rotulo;
    EXPECT_EQ(perguntas.empty(), c.passa) << rotulo;
  }

  // Arguments the request leaves out cannot be kept: asked again each time.
  sim = sempre = true;
  const ordered_json assinatura{{"url", "https://exemplo.invalid/gancho"}, {"tipos", {"pedido.criado"}}};
  const auto antes = Permissoes::instance().estado().sempre;
  ASSERT_EQ(chamar(um, "notificacoes_assinar", assinatura), "");
  EXPECT_EQ(Permissoes::instance().estado().sempre, antes);
  perguntas.clear();
  ASSERT_EQ(chamar(um, "notificacoes_assinar", assinatura), "");
  EXPECT_EQ(perguntas.size(), 1u);
}

// An entry stored in the former two-word form no longer answers for any tool.
TEST_F(ExecucaoMcp, AnEntryStoredAsTheServersFirstWordsNoLongerPasses) {
  teste::guardarServidores(*store, json::array({{{"nome", "Meu Servidor"}, {"ligado", true}}}));
  const std::string um = Mcp::instance().servidores.at(0).slug();
  teste::servidorPronto(um, {"a"});
  escopos["c2"] = std::set<std::string>{um};
  base::rodar(store->gravarPermissoesDoProjeto("", R"({"sempre":["mcp|meu servidor:"]})"));
  Permissoes::instance().carregar();
  ASSERT_EQ(Permissoes::instance().estado().sempre.count("mcp|meu servidor:"), 1u);
  sim = false;
  EXPECT_NE(falha("mcp__" + um + "__a", ordered_json::object(), "c2"), "");
  EXPECT_EQ(perguntas.size(), 1u);
}

TEST_F(ExecucaoMcp, AToolMissingFromTheListIsListedAgainOnceAndAVanishedToolNamesWhatThereIs) {
  // Not in the cached list: listed again, and called all the same.
  EXPECT_EQ(falha("mcp__alfa__sumida", ordered_json::object()),
            "O servidor Alfa não tem a ferramenta \"sumida\". A lista foi relida; disponíveis agora: mcp__alfa__echo, "
            "mcp__alfa__apagar.");
  EXPECT_EQ(alfa->quantos("tools/call"), 1);
  EXPECT_EQ(alfa->quantos("tools/list"), 2) << "once before the call, once after the server said it is gone";

  // The same recovery when the answer is flagged as an error.
  alfa->responder = [](const std::string& metodo, const ordered_json&) -> ordered_json {
    if (metodo != "tools/call") return nullptr;
    return {{"isError", true}, {"content", {{{"type", "text"}, {"text", "Ferramenta xyz não existe"}}}}};
  };
  EXPECT_TRUE(falha("mcp__alfa__echo", ordered_json::object()).starts_with("O servidor Alfa não tem a ferramenta \"echo\""));

  // Any other channel failure reaches the caller unchanged.
  alfa->responder = [](const std::string& metodo, const ordered_json&) -> ordered_json {
    if (metodo == "tools/call") throw std::runtime_error("MCP error -32603: banco fora do ar");
    return nullptr;
  };
  EXPECT_EQ(falha("mcp__alfa__echo", ordered_json::object()), "MCP error -32603: banco fora do ar");
}

TEST_F(ExecucaoMcp, WhatEachKindOfAnswerGivesTheModel) {
  struct Caso {
    const char* nome;
    ordered_json resposta;
    std::string texto;  // the result's text
    std::string falha;  // or the failure's
  };
  const std::vector<Caso> casos = {
      {"error without content", {{"isError", true}}, "", "O servidor devolveu erro."},
      {"error with its text", {{"isError", true}, {"content", {{{"type", "text"}, {"text", "cota esgotada"}}}}}, "",
       "cota esgotada"},
      {"empty content: the whole answer", {{"content", ordered_json::array()}, {"structuredContent", {{"a", 1}}}},
       R"({"content":[],"structuredContent":{"a":1}})", ""},
      {"isError not a flag", {{"isError", "sim"}, {"content", {{{"type", "text"}, {"text", "ok"}}}}}, "ok", ""},
  };
  for (const auto& c : casos) {
    alfa->responder = [&](const std::string& metodo, const ordered_json&) -> ordered_json {
      return metodo == "tools/call" ? c.resposta : ordered_json();
    };
    if (c.falha.empty()) {
      EXPECT_EQ(executar("mcp__alfa__echo", ordered_json::object()).texto, c.texto) << c.nome;
    } else {
      EXPECT_EQ(falha("mcp__alfa__echo", ordered_json::object()), c.falha) << c.nome;
    }
  }
  EXPECT_EQ(historicoMcp().size(), casos.size()) << "answers flagged as errors were uses too";
}

TEST_F(ExecucaoMcp, AServerWithoutAChannelIsConnectedFirst) {
  Mcp::instance().canais.erase("alfa");
  Mcp::instance().estados["alfa"] = EstadoMcp::erro;
  const std::string f = falha("mcp__alfa__echo", ordered_json::object());
  EXPECT_TRUE(f.starts_with("Sem conexão com Alfa: ")) << f;
  EXPECT_TRUE(perguntas.empty());
}

TEST_F(ExecucaoMcp, TheGenericToolsRefuseWhatTheyCannotPlace) {
  escopos["c2"] = std::set<std::string>{"alfa", "beta"};
  struct Caso {
    const char* nome;
    ordered_json args;
    std::optional<std::string> conversa;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"mcp_listar_recursos", ordered_json::object(), std::nullopt,
       "Não foi possível confirmar os servidores MCP desta conversa; nada foi consultado."},
      {"mcp_listar_recursos", ordered_json::object(), "desconhecida",
       "Não foi possível confirmar os servidores MCP desta conversa; nada foi consultado."},
      {"mcp_ler_recurso", {{"uri", "file:///a"}}, "c1", "Informe \"servidor\" (o slug do servidor MCP)."},
      {"mcp_ler_recurso", {{"servidor", "alfa"}, {"uri", "  "}}, "c1", "Informe \"uri\" (veja mcp_listar_recursos)."},
      {"mcp_usar_prompt", {{"servidor", "Alfa"}}, "c1", "Informe \"nome\" do prompt (veja mcp_listar_prompts)."},
      {"mcp_ler_recurso", {{"servidor", "zeta"}, {"uri", "x"}}, "c1", "Servidor MCP \"zeta\" não está cadastrado."},
      {"mcp_ler_recurso", {{"servidor", "beta"}, {"uri", "x"}}, "c1",
       "O servidor MCP Beta não está ativo nesta conversa. Disponíveis aqui: alfa, gama."},
      {"mcp_ler_recurso", {{"servidor", "beta"}, {"uri", "x"}}, "c2", "O servidor MCP Beta não oferece recursos."},
  };
  escopos["c3"] = std::set<std::string>{"beta"};
  for (const auto& c : casos) {
    EXPECT_EQ(falha(c.nome, c.args, c.conversa), c.esperado) << c.nome << " " << c.args.dump();
  }
  EXPECT_EQ(falha("mcp_listar_prompts", ordered_json::object(), "c3"), "Nenhum servidor MCP conectado oferece prompts.");
  EXPECT_EQ(alfa->quantos("resources/read") + beta->quantos("resources/read"), 0);
}

TEST_F(ExecucaoMcp, ResourcesAndPromptsAreListedReadAndUsedWithinTheirBounds) {
  auto gama = std::make_shared<fakes::CanalMcpFalso>(ordered_json{{"resources", ordered_json::object()}});
  teste::servidorPronto("gama", gama, {});
  alfa->responder = [](const std::string& metodo, const ordered_json& p) -> ordered_json {
    if (metodo == "resources/list" && !p.contains("cursor"))
      return {{"resources",
               {{{"uri", "file:///a.txt"}, {"name", "a"}, {"mimeType", "text/plain"}, {"size", 12}, {"description", "A"}},
                "não é objeto"}},
              {"nextCursor", "p2"}};
    if (metodo == "resources/list") return {{"resources", {{{"uri", "file:///b.png"}, {"title", "B"}}}}};
    if (metodo == "resources/templates/list")
      return {{"resourceTemplates", {{{"uriTemplate", "file:///{nome}"}, {"name", "arquivo"}}}}};
    if (metodo == "resources/read")
      return {{"contents", {{{"uri", p["uri"]}, {"mimeType", "text/plain"}, {"text", "conteúdo"}}}}};
    if (metodo == "prompts/get") return {{"messages", ordered_json::array()}};
    return nullptr;
  };
  gama->responder = [](const std::string& metodo, const ordered_json&) -> ordered_json {
    if (metodo == "resources/list") return {{"resources", ordered_json::array()}};
    return nullptr; // its templates fail with "Method not found"
  };

  EXPECT_EQ(executar("mcp_listar_recursos", ordered_json::object()).texto,
            "Servidor alfa (Alfa):\n"
            "- file:///a.txt — a (text/plain, 12 bytes): A\n"
            "- file:///b.png — B\n"
            "Modelos de URI (troque os {campos}):\n"
            "- file:///{nome} — arquivo\n"
            "\n"
            "Servidor gama (Gama):\n"
            "(nenhum recurso)");
  EXPECT_EQ(alfa->pedidos[1].params.dump(), R"({"cursor":"p2"})");
  EXPECT_EQ(perguntas.back(), "Alfa, Gama: listar recursos");

  EXPECT_EQ(executar("mcp_ler_recurso", {{"servidor", "alfa"}, {"uri", " file:///a.txt "}}).texto,
            "[recurso file:///a.txt]\nconteúdo");
  EXPECT_EQ(perguntas.back(), "Alfa: ler recurso file:///a.txt");
  EXPECT_EQ(executar("mcp_usar_prompt", {{"servidor", "alfa"}, {"nome", "resumo"}, {"argumentos", {{"n", 3}}}}).texto,
            "O prompt não trouxe mensagens.");
  EXPECT_EQ(alfa->pedidos.back().params.dump(), R"({"name":"resumo","arguments":{"n":"3"}})");
  EXPECT_EQ(perguntas.back(), "Alfa: usar prompt resumo {\"n\":\"3\"}");
  EXPECT_EQ(historicoMcp().front().detalhe, "Alfa: usar prompt resumo {\"n\":\"3\"}");

  // Messages of a prompt, a single content item counting as a list of one.
  alfa->responder = [](const std::string& metodo, const ordered_json&) -> ordered_json {
    if (metodo != "prompts/get") return nullptr;
    return {{"description", "Roteiro"},
            {"messages",
             {{{"role", "user"}, {"content", {{"type", "text"}, {"text", "Faça X"}}}},
              {{"content", {{{"type", "text"}, {"text", "ok"}}}}}}}};
  };
  EXPECT_EQ(executar("mcp_usar_prompt", {{"servidor", "alfa"}, {"nome", "r"}}).texto,
            "Roteiro\n\n[user]\nFaça X\n\n[user]\nok");
}

TEST(ConteudoMcp, EachItemBecomesTextOrABoundedImage) {
  const std::string png(8, 'A');
  struct Caso {
    const char* nome;
    ordered_json itens;
    std::string texto;
    std::size_t imagens;
  };
  const std::vector<Caso> casos = {
      {"text and a non-object", {{{"type", "text"}, {"text", "a"}}, 3, {{"type", "text"}, {"text", "b"}}}, "a\nb", 0},
      {"image", {{{"type", "image"}, {"mimeType", "IMAGE/PNG"}, {"data", png}}}, "", 1},
      {"image of another type",
       {{{"type", "image"}, {"mimeType", "application/pdf"}, {"data", std::string(2000, 'A')}}},
       "[imagem: application/pdf, 1 KB — conteúdo binário não repassado ao modelo]", 0},
      {"empty image", {{{"type", "image"}, {"mimeType", "image/png"}, {"data", ""}}}, "[imagem image/png vazia, ignorada]", 0},
      {"image over the ceiling", {{{"type", "image"}, {"mimeType", "image/png"}, {"data", std::string(6000000, 'A')}}},
       "[imagem image/png com 4.3 MB omitida: passa do teto de 5 MB]", 0},
      {"audio", {{{"type", "audio"}, {"mimeType", "audio/wav"}, {"data", std::string(1000, 'A')}}},
       "[áudio: audio/wav, 750 bytes — conteúdo binário não repassado ao modelo]", 0},
      {"audio without a type", {{{"type", "audio"}, {"data", std::string(1000, 'A')}}},
       "[áudio: sem tipo declarado, 750 bytes — conteúdo binário não repassado ao modelo]", 0},
      {"embedded text resource", {{{"type", "resource"}, {"resource", {{"uri", "mem://x"}, {"text", "corpo"}}}}},
       "[recurso mem://x]\ncorpo", 0},
      {"embedded image resource",
       {{{"type", "resource"}, {"resource", {{"uri", "mem://i"}, {"mimeType", "image/jpeg"}, {"blob", png}}}}}, "", 1},
      {"embedded binary resource",
       {{{"type", "resource"}, {"resource", {{"uri", "mem://z"}, {"mimeType", "application/zip"}, {"blob", png}}}}},
       "[recurso mem://z: application/zip, 6 bytes — conteúdo binário não repassado ao modelo]", 0},
      {"resource without content", {{{"type", "resource"}, {"resource", {{"uri", "mem://v"}}}}},
       "[recurso mem://v sem conteúdo]", 0},
      {"resource that is not an object", {{{"type", "resource"}, {"resource", "mem://q"}}}, "", 0},
      {"resource link", {{{"type", "resource_link"}, {"uri", "file:///r"}, {"name", "r"}}},
       "[link de recurso: file:///r (r) — leia com mcp_ler_recurso]", 0},
      {"unknown type", {{{"type", "video"}}}, "[video]", 0},
  };
  for (const auto& c : casos) {
    const auto r = conteudoMcpParaOModelo(ValorJson(c.itens));
    EXPECT_EQ(r.texto, c.texto) << c.nome;
    EXPECT_EQ(r.imagens.size(), c.imagens) << c.nome;
  }

  ordered_json seis = ordered_json::array();
  for (int i = 0; i < 6; ++i) seis.push_back({{"type", "image"}, {"mimeType", "image/png"}, {"data", png}});
  const auto r = conteudoMcpParaOModelo(ValorJson(seis));
  EXPECT_EQ(r.imagens.size(), 4u);
  EXPECT_EQ(r.imagens[0].mime, "image/png");
  EXPECT_EQ(r.imagens[0].base64, png);
  EXPECT_EQ(r.texto, "[imagem image/png omitida: só 4 imagens por resultado]\n"
                     "[imagem image/png omitida: só 4 imagens por resultado]");
  EXPECT_TRUE(conteudoMcpParaOModelo(ValorJson(ordered_json{{"type", "text"}})).texto.empty()) << "not a list";
}

TEST(ResumoMcp, ThePermissionSummaryIsBoundedAtEveryLevel) {
  ordered_json lista = ordered_json::array();
  for (int i = 0; i < 25; ++i) lista.push_back(i);
  ordered_json campos = ordered_json::object();
  for (int i = 0; i < 42; ++i) campos["k" + std::to_string(100 + i)] = i;
  ordered_json fundo = {{"a", {{"b", {{"c", {{"d", {{"e", 1}}}}}}}}}};
  const std::string longo = std::string(600, 'x') + "ção";

  const auto resumo = json::parse(resumirArgumentosMcp(ValorJson(ordered_json{
      {"lista", lista}, {"campos", campos}, {"fundo", fundo}, {"longo", longo}, {"curto", "ok"}, {"n", 1.5}})));
  EXPECT_EQ(resumo["lista"].size(), 21u);
  EXPECT_EQ(resumo["lista"][19], 19);
  EXPECT_EQ(resumo["lista"][20], "[mais 5 itens]");
  EXPECT_EQ(resumo["campos"].size(), 41u);
  EXPECT_EQ(resumo["campos"]["…"], "[mais 2 campos]");
  EXPECT_FALSE(resumo["campos"].contains("k140")) << "the first 40 entries are kept";
  EXPECT_EQ(resumo["fundo"]["a"]["b"]["c"]["d"], "[conteúdo aninhado]");
  EXPECT_EQ(resumo["longo"], std::string(600, 'x') + "… [603 caracteres]");
  EXPECT_EQ(resumo["curto"], "ok");
  EXPECT_EQ(resumo["n"], 1.5);

  // Whole summaries stop at 5,000 characters, never inside a character.
  ordered_json muitos = ordered_json::object();
  for (int i = 0; i < 30; ++i) muitos["c" + std::to_string(i)] = std::string(590, 'a') + "é";
  const std::string cortado = resumirArgumentosMcp(ValorJson(muitos));
  EXPECT_TRUE(cortado.ends_with("… [prévia limitada]")) << cortado.substr(cortado.size() - 40);
  EXPECT_EQ(base::comprimentoUtf16(cortado), 5000u + base::comprimentoUtf16("… [prévia limitada]"));
  EXPECT_EQ(resumirArgumentosMcp(ValorJson(ordered_json::object())), "{}");
}

TEST(InstrucaoMcp, TheSystemTextNamesEachServerAndSaysWhenTheyArePinned) {
  EXPECT_EQ(instrucaoDosMcpsDaConversa({}), "");
  const std::string base = "Servidores MCP: esta conversa está ligada a \"Alfa\" (ferramentas mcp__alfa__*), \"Beta\" "
                           "(ferramentas mcp__beta__*). Cada ferramenta MCP age somente no servidor que aparece no "
                           "nome dela. Resultados anteriores de uma ferramenta mcp__<servidor>__ pertencem àquele "
                           "servidor; nunca atribua a um servidor o que veio de outro.";
  EXPECT_EQ(instrucaoDosMcpsDaConversa({{false, "Alfa", "alfa"}, {false, "Beta", "beta"}}), base);
  EXPECT_EQ(instrucaoDosMcpsDaConversa({{false, "Alfa", "alfa"}, {true, "Beta", "beta"}}),
            base + " Estes servidores são fixos nesta conversa. Não existe outro servidor MCP aqui: se a pessoa pedir "
                   "para agir em outra máquina ou sistema, explique que é preciso abrir uma nova conversa com aquele MCP.");
}

TEST(NomesMcp, WhatBelongsToMcpAndTheShortNames) {
  for (const char* n : {"mcp__a__b", "mcp_listar_recursos", "mcp_ler_recurso", "mcp_listar_prompts", "mcp_usar_prompt"})
    EXPECT_TRUE(Mcp::minha(n)) << n;
  for (const char* n : {"mcp_outra", "ler_arquivo", "xmcp__a__b"}) EXPECT_FALSE(Mcp::minha(n)) << n;
  EXPECT_EQ(Mcp::nomeCurto("mcp__a__b__c"), "b__c");
  EXPECT_EQ(Mcp::nomeCurto("mcp_ler_recurso"), "mcp_ler_recurso");
  EXPECT_EQ((FerramentaMcp{"srv", "echo", "", ValorJson(), false}.nomeCompleto()), "mcp__srv__echo");
}

} // namespace
} // namespace zerezi
