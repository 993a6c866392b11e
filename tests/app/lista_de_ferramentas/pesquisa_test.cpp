#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/ferramentas/pedido_de_internet.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/lista_de_ferramentas/apoio_lista.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(PedidoDeInternet, PlainRequestsButNotStandingOrdersNorQuestionsAboutTheAssistant) {
  const std::vector<std::pair<std::string, bool>> casos = {
      {"pesquise na internet o preço do dólar hoje", true},
      {"  Pesquise   NA\tInternet o preço  ", true},
      {"sempre que eu pedir, pesquise na web antes", false},
      {"automaticamente procure na comunidade", false},
      {"você consegue pesquisar na internet?", false},
      {"voce consegue pesquisar na internet?", false},
      {"o modelo pode buscar na web?", false},
      {"vc sabe procurar na internet", false},
      // Not a question about the assistant: "vocêz" is no subject word.
      {"vocêz pesquisa na internet?", true},
      {"leia https://exemplo.com/artigo e resuma", true},
      {"https://exemplo.com/artigo", false},
      {"na web procure o horário", true},
      {"na web, depois de muito pensar e pensar e pensar, procure", false},
      {"busque isso para mim", false},
      {"", false},
      {"pesquisar o preço e depois conferir tudo com calma e cuidado na internet", true},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(pedidoPedePesquisaInternet(texto), esperado) << texto;
}

class PesquisaDaConversa : public teste::TurnosTeste {
protected:
  void SetUp() override {
    teste::TurnosTeste::SetUp();
    teste::limparVizinhos();
    teste::guardarServidores(*store, json::array({{{"nome", "Alfa"}, {"slug", "alfa"}, {"ligado", true}}}));
  }
  void TearDown() override {
    teste::limparVizinhos();
    teste::TurnosTeste::TearDown();
  }
  // The open conversation's web mode, as stored.
  Conversation comModo(const std::string& modo) {
    auto c = abrir();
    nucleo(*estado).current->webMode = modo;
    nucleo(*estado).current->web = modo != "off";
    base::rodar(db->upsertConversation(*nucleo(*estado).current));
    return *nucleo(*estado).current;
  }
  void provedorPesquisa(bool sim) { provedoresEMotores(*estado).providers[0].supportsWeb = sim; }
  // What the conversation and those around it hold for web search.
  struct Situacao {
    std::string modo;
    bool provedorPesquisa;
    bool servidorProprio; // a search server of the person's own is active
    bool comMcp;          // the conversation works with an MCP server
  };
  // A new open conversation in that situation.
  Conversation naSituacao(const Situacao& s) {
    auto c = comModo(s.modo);
    provedorPesquisa(s.provedorPesquisa);
    auto& pesquisa = PesquisaWeb::instance();
    pesquisa.esquecer();
    base::rodar(store->saveSearchServers({json{{"id", "s1"}}}));
    base::rodar(store->setActiveSearchServer(s.servidorProprio ? "s1" : zerezi::kPesquisaDaCasa));
    base::rodar(pesquisa.carregar(*store));
    base::rodar(store->setMcpsPorConversa(s.comMcp ? std::map<std::string, std::vector<std::string>>{{c.id(), {"alfa"}}}
                                                   : std::map<std::string, std::vector<std::string>>{}));
    return c;
  }
};

TEST_F(PesquisaDaConversa, TheModeInForce) {
  struct Caso {
    std::string guardado;
    bool comMcp;
    bool zu;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"ON", false, false, "on"}, {"sim", false, false, "auto"}, {"off", false, false, "off"},
      {"on", true, false, "off"}, {"on", false, true, "off"},
  };
  for (const auto& caso : casos) {
    auto c = comModo(caso.guardado);
    nucleo(*estado).current->zu = caso.zu;
    base::rodar(store->setMcpsPorConversa(caso.comMcp ? std::map<std::string, std::vector<std::string>>{{c.id(), {"alfa"}}}
                                                      : std::map<std::string, std::vector<std::string>>{}));
    EXPECT_EQ(motorDeTurnos(*estado).modoPesquisaDe(), caso.esperado) << caso.guardado << " mcp=" << caso.comMcp;
    EXPECT_EQ(motorDeTurnos(*estado).pesquisaLigadaEm(), caso.esperado != "off");
  }
}

TEST_F(PesquisaDaConversa, WhenARequestForTheInternetIsBlocked) {
  const std::string pedido = "pesquise na internet o preço do dólar hoje";
  struct Caso {
    const char* nome;
    Situacao situacao;
    std::string texto;
    std::optional<ResultadoEnvio> esperado;
  };
  const std::vector<Caso> casos = {
      {"not a request", {"off", true, false, false}, "olá", std::nullopt},
      {"search on", {"on", true, false, false}, pedido, std::nullopt},
      {"search off", {"off", true, false, false}, pedido, ResultadoEnvio::internetDesligada},
      {"a custom search server", {"off", false, true, false}, pedido, ResultadoEnvio::internetDesligada},
      {"no search means at all", {"on", false, false, false}, pedido, ResultadoEnvio::internetIndisponivel},
      {"an MCP server works instead", {"off", false, false, true}, pedido, std::nullopt},
  };
  for (const auto& caso : casos) {
    auto c = naSituacao(caso.situacao);
    EXPECT_EQ(motorDeTurnos(*estado)._bloqueioDePesquisa(*nucleo(*estado).current, caso.texto), caso.esperado)
        << caso.nome;
    c.zu = true;
    EXPECT_EQ(motorDeTurnos(*estado)._bloqueioDePesquisa(c, caso.texto), std::nullopt) << caso.nome << " in ZU mode";
  }
}

TEST_F(PesquisaDaConversa, TheBlockedCardTurnsSearchOnAndTheTurnContinues) {
  auto c = comModo("off");
  provedorPesquisa(true);
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("pesquise na internet o preço do dólar hoje", {})),
            ResultadoEnvio::internetDesligada);
  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].role, "user");
  EXPECT_EQ(ms[0].text(), "pesquise na internet o preço do dólar hoje");
  EXPECT_EQ(ms[1].role, "system");
  EXPECT_EQ(ms[1].status, "blocked");
  EXPECT_EQ(ms[1].error, "internet_desligada");
  EXPECT_EQ(ms[1].parentId, ms[0].id());
  EXPECT_GT(ms[1].createdAt, ms[0].createdAt);
  EXPECT_EQ(nucleo(*estado).messages.size(), 2u);
  EXPECT_EQ(nucleo(*estado).current->title, "pesquise na internet o preço do dólar hoje");
  EXPECT_TRUE(provedor.pedidos().empty()) << "nothing went to the model";

  EXPECT_FALSE(base::rodar(motorDeTurnos(*estado).ativarInternetEContinuarEm(c.id(), ms[0].id()))) << "not the card";
  provedor.responder("POST", "/v1/chat/completions", resposta({"O dólar está alto."}));
  EXPECT_TRUE(base::rodar(motorDeTurnos(*estado).ativarInternetEContinuarEm(c.id(), ms[1].id())));
  EXPECT_EQ(nucleo(*estado).current->webMode, "on");
  ASSERT_TRUE(teste::esperarAte([&] {
    auto agora = linhas(c.id());
    return agora.size() == 2 && agora[1].role == "assistant" && agora[1].status == "completed";
  }));
  auto fim = linhas(c.id());
  EXPECT_EQ(fim[1].text(), "O dólar está alto.");
  EXPECT_EQ(fim[1].parentId, fim[0].id());
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(historico(provedor.pedidos()[0]).back().second, "pesquise na internet o preço do dólar hoje");
  auto guardada = base::rodar(db->getConversation(c.id()));
  EXPECT_TRUE(guardada->web);
  EXPECT_EQ(guardada->webMode, "on");
}

TEST_F(PesquisaDaConversa, ACardThatNoLongerAnswersTheLastQuestionStays) {
  auto c = comModo("off");
  provedorPesquisa(true);
  base::rodar(motorDeTurnos(*estado).send("procure na web o horário do jogo", {}));
  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  Message depois(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("deixa pra lá")}, ms[1].createdAt + 1,
                 ms[1].createdAt + 1);
  base::rodar(db->upsertMessage(depois));
  nucleo(*estado).messages.push_back(depois);
  EXPECT_FALSE(base::rodar(motorDeTurnos(*estado).ativarInternetEContinuarEm(c.id(), ms[1].id())));
  EXPECT_EQ(linhas(c.id()).size(), 3u);
  EXPECT_EQ(nucleo(*estado).current->webMode, "off");
}

TEST_F(PesquisaDaConversa, WithoutASearchMeansTheCardCannotTurnItOn) {
  auto c = comModo("on");
  provedorPesquisa(false);
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("leia https://exemplo.com/noticia", {})),
            ResultadoEnvio::internetIndisponivel);
  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].error, "internet_indisponivel");
  EXPECT_FALSE(base::rodar(motorDeTurnos(*estado).ativarInternetEContinuarEm(c.id(), ms[1].id())));
  EXPECT_FALSE(base::rodar(motorDeTurnos(*estado).ativarWebEm(c.id())));
  EXPECT_EQ(linhas(c.id()).size(), 2u);
}

TEST_F(PesquisaDaConversa, ATurnAsksTheProvidersOwnSearchOnlyWhenNothingElseSearchesForIt) {
  struct Caso {
    const char* nome;
    Situacao situacao;
    bool pedeBusca;        // "web_search": true in the body
    std::string cabecalho; // the web mode the request names
  };
  const std::vector<Caso> casos = {
      {"search on", {"on", true, false, false}, true, "on"},
      {"automatic", {"auto", true, false, false}, false, "auto"},
      {"search off", {"off", true, false, false}, false, "off"},
      {"the provider cannot search", {"on", false, false, false}, false, "off"},
      {"a custom search server", {"on", true, true, false}, false, "off"},
      {"an MCP server active", {"on", true, false, true}, false, "off"},
  };
  for (const auto& caso : casos) {
    auto c = naSituacao(caso.situacao);
    provedor.esquecerPedidos();
    provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));

    ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("Oi", {})), ResultadoEnvio::enviado) << caso.nome;
    ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1 && !ocupada(c.id()); })) << caso.nome;
    const auto& pedido = provedor.pedidos()[0];
    const auto corpo = json::parse(pedido.corpo);
    EXPECT_EQ(corpo.contains("web_search"), caso.pedeBusca) << caso.nome;
    EXPECT_EQ(corpo.value("web_search", false), caso.pedeBusca) << caso.nome;
    EXPECT_EQ(pedido.cabecalho("x-zerezi-web"), caso.cabecalho) << caso.nome;
  }
}

// The other wire formats have no search switch of their own: a turn with
// search on asks them for nothing beyond their usual request.
TEST_F(PesquisaDaConversa, AnthropicAndGeminiRequestsCarryNoSearchSwitch) {
  using fakes::formato::sseAnthropic;
  using fakes::formato::sseGemini;
  struct Caso {
    ProviderKind kind;
    std::string base;    // after the fake's address
    std::string caminho; // of the chat request
    std::vector<std::string> corpo;
    std::set<std::string> chaves; // all the body may hold
    const char* chaveDaFerramenta; // what every tool entry declares
  };
  const std::vector<Caso> casos = {
      {ProviderKind::anthropic, "/v1/", "/v1/messages",
       sseAnthropic({R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})",
                     R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Olá"}})",
                     R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})", R"({"type":"message_stop"})"}),
       {"model", "max_tokens", "stream", "system", "temperature", "thinking", "output_config", "tools", "messages"},
       "input_schema"},
      {ProviderKind::gemini, "/v1beta/", "/v1beta/models/gemini-x:streamGenerateContent",
       sseGemini({R"({"candidates":[{"content":{"parts":[{"text":"Olá"}]},"finishReason":"STOP"}]})"}),
       {"contents", "tools", "system_instruction", "generationConfig"}, "functionDeclarations"},
  };
  for (const auto& caso : casos) {
    ProviderProfile p(caso.kind == ProviderKind::gemini ? "web-gemini" : "web-anthropic");
    p.kind = caso.kind;
    p.baseUrl = provedor.endereco() + caso.base;
    p.model = caso.kind == ProviderKind::gemini ? "gemini-x" : "claude-x";
    p.supportsWeb = true;
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->writeKey(p.id(), "chave"));
    auto c = comModo("on");
    nucleo(*estado).current->providerId = p.id();
    base::rodar(db->upsertConversation(*nucleo(*estado).current));
    provedor.esquecerPedidos();
    provedor.responder("POST", caso.caminho, fakes::RoteiroDaResposta::emPedacos(caso.corpo));

    ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("Oi", {})), ResultadoEnvio::enviado) << caso.base;
    ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1 && !ocupada(c.id()); })) << caso.base;
    const auto& pedido = provedor.pedidos()[0];
    ASSERT_EQ(pedido.caminho.rfind(caso.caminho, 0), 0u) << pedido.caminho;
    const auto corpo = json::parse(pedido.corpo);
    for (const auto& [chave, valor] : corpo.items()) EXPECT_TRUE(caso.chaves.count(chave)) << caso.base << chave;
    if (corpo.contains("tools")) {
      for (const auto& f : corpo["tools"]) EXPECT_TRUE(f.contains(caso.chaveDaFerramenta)) << caso.base << f.dump();
    }
    EXPECT_FALSE(pedido.cabecalho("x-zerezi-web")) << caso.base;
  }
}

TEST_F(PesquisaDaConversa, TheAccountsOwnSearch) {
  EXPECT_THROW(
      {
        try {
          base::rodar(motorDeTurnos(*estado)._pesquisarInternetNaCasa("dólar"));
        } catch (const FalhaPesquisa& e) {
          EXPECT_STREQ(e.what(), "Entre na conta Zerezi para usar a pesquisa automática da casa.");
          throw;
        }
      },
      FalhaPesquisa);

  fakes::ServicoDeConta servico;
  ProviderProfile casa("casa");
  casa.baseUrl = servico.endereco();
  casa.ziVidu = true;
  provedoresEMotores(*estado).providers.push_back(casa);
  sincronizacaoDaConta(*estado).conta = ZuAccount{};
  sincronizacaoDaConta(*estado).conta->id = "u1";
  try {
    base::rodar(motorDeTurnos(*estado)._pesquisarInternetNaCasa("dólar"));
    ADD_FAILURE() << "a missing key must fail";
  } catch (const FalhaPesquisa& e) {
    EXPECT_STREQ(e.what(), "A conta Zerezi precisa ser reconectada.");
  }

  base::rodar(store->writeKey("casa", "k-casa"));
  servico.responderOutros([](const fakes::PedidoAoServico&) {
    fakes::RespostaDoServico r;
    r.corpo = json{{"results",
                    {{{"link", " https://a.exemplo/x "}, {"title", " A "}, {"snippet", "um trecho"}},
                     {{"link", ""}, {"url", ""}, {"title", "sem endereço"}},
                     {{"url", "https://b.exemplo/y"}, {"trecho", "outro"}},
                     {{"url", "nao-e-endereco"}, {"titulo", "T"}}}}}
                  .dump();
    return r;
  });
  const auto r = base::rodar(motorDeTurnos(*estado)._pesquisarInternetNaCasa("dólar", 3));
  const std::vector<ResultadoPesquisa> esperado = {
      {"A", "https://a.exemplo/x", "um trecho", "a.exemplo"},
      {"https://b.exemplo/y", "https://b.exemplo/y", "outro", "b.exemplo"},
      {"T", "nao-e-endereco", "", "Zerezi"},
  };
  EXPECT_EQ(r, esperado);
  ASSERT_EQ(servico.pedidos().size(), 1u);
  const auto corpo = json::parse(servico.pedidos()[0].corpo);
  EXPECT_EQ(corpo["query"], "dólar");
  EXPECT_EQ(corpo["limit"], 3);
}

} // namespace
} // namespace zerezi
