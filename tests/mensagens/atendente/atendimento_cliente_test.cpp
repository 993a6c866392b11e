// The desk client against the fake service desk: what it loads, which load
// applies, what an account change or a disposal does to a request under
// way, the paths and bodies it sends, and the repeat keys of an attempt.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/mensagens/api/apoio_api.hpp"

namespace atendimento_cliente_teste {
namespace {

using nlohmann::json;
using zerezi::AtendimentoCliente;
using namespace std::chrono_literals;

class ClienteDoAtendimento : public teste_api::BaseDaApi {
protected:
  void SetUp() override {
    BaseDaApi::SetUp();
    mesa.exemplo("whatsapp:1");
    mesa.conversa("whatsapp:1", "5511").merge_patch(json{{"atrasada", true}, {"etiquetas", {"vip"}}});
  }

  // The account switches as the application state tells it.
  void trocarDeConta(const std::string& nova) {
    conta = nova;
    appState.notifyListeners();
  }

  std::unique_ptr<AtendimentoCliente> novo(const std::string& caixa = "whatsapp:1") {
    auto c = std::make_unique<AtendimentoCliente>(caixa, &appState);
    c->adicionarOuvinte([this] { ++avisos; });
    return c;
  }

  static std::string nomeDaPrimeiraEtiqueta(const AtendimentoCliente& c) {
    return c.retrato()->etiquetas.json().at(0).value("nome", "");
  }

  base::Ouvivel appState;
  fakes::AtendimentoNaConta mesa{servico, {"chave-da-conta"}, {"chave-de-quem-responde"}};
  int avisos = 0;
};

TEST_F(ClienteDoAtendimento, LoadsTheInboxSnapshotAndTellsItsListenersOnce) {
  auto c = novo();
  EXPECT_TRUE(c->atual());
  EXPECT_EQ(c->retrato(), nullptr);
  base::rodar(c->carregar());
  ASSERT_NE(c->retrato(), nullptr);
  EXPECT_EQ(avisos, 1);
  const auto& r = *c->retrato();
  EXPECT_TRUE(r.podeAdministrar);
  EXPECT_EQ(r.respostas.json().size(), 2u);
  EXPECT_EQ(r.etiquetas.json().size(), 2u);
  EXPECT_EQ(r.empresa.json().value("nome", ""), "Loja Zé");
  EXPECT_EQ(r.config.json().at("equipes").at(0).value("id", ""), "t1");
  auto registro = r.conversa("5511");
  ASSERT_TRUE(registro);
  EXPECT_EQ(registro->json().value("atrasada", false), true);

  // Someone who only answers sees the same desk without the admin right.
  chave = "chave-de-quem-responde";
  zerezi::MensagensApi::esquecer();
  auto outro = novo();
  base::rodar(outro->carregar());
  ASSERT_NE(outro->retrato(), nullptr);
  EXPECT_FALSE(outro->retrato()->podeAdministrar);
}

TEST_F(ClienteDoAtendimento, OnlyTheLastLoadStartedApplies) {
  auto c = novo();
  // The first load answers last, with what the desk held when it was asked.
  mesa.caixa("whatsapp:1")["etiquetas"][0]["nome"] = "Antiga";
  mesa.atrasar("GET", "", 400ms);
  bool primeiraAcabou = false;
  base::disparar(
      [](AtendimentoCliente* c, bool* fim) -> base::Tarefa<void> {
        co_await c->carregar();
        *fim = true;
      }(c.get(), &primeiraAcabou),
      "primeira carga");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa.leituras("whatsapp:1") == 1; }));
  mesa.caixa("whatsapp:1")["etiquetas"][0]["nome"] = "Nova";
  base::rodar(c->carregar());
  EXPECT_EQ(nomeDaPrimeiraEtiqueta(*c), "Nova");
  ASSERT_TRUE(teste::esperarAte([&] { return primeiraAcabou; }));
  EXPECT_EQ(nomeDaPrimeiraEtiqueta(*c), "Nova");
  EXPECT_EQ(avisos, 1);
}

TEST_F(ClienteDoAtendimento, AnOlderLoadAppliesWhenTheNewerOneFails) {
  auto c = novo();
  mesa.atrasar("GET", "", 300ms);
  bool primeiraAcabou = false;
  base::disparar(
      [](AtendimentoCliente* c, bool* fim) -> base::Tarefa<void> {
        co_await c->carregar();
        *fim = true;
      }(c.get(), &primeiraAcabou),
      "primeira carga");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa.leituras("whatsapp:1") == 1; }));
  mesa.falhar("GET", "", 500, "erro_interno");
  EXPECT_THROW(base::rodar(c->carregar()), std::exception);
  ASSERT_TRUE(teste::esperarAte([&] { return primeiraAcabou; }));
  // Otherwise every panel of the inbox would wait for the next tick with nothing.
  ASSERT_NE(c->retrato(), nullptr);
  EXPECT_EQ(avisos, 1);
}

TEST_F(ClienteDoAtendimento, AnAccountChangeDuringALoadDropsItsAnswerAndLeavesTheClientStale) {
  auto c = novo();
  base::rodar(c->carregar());
  ASSERT_EQ(avisos, 1);
  mesa.atrasar("GET", "", 300ms);
  std::exception_ptr falha;
  bool fim = false;
  base::disparar(
      [](AtendimentoCliente* c, std::exception_ptr* falha, bool* fim) -> base::Tarefa<void> {
        try {
          co_await c->carregar();
        } catch (...) {
          *falha = std::current_exception();
        }
        *fim = true;
      }(c.get(), &falha, &fim),
      "carga durante a troca");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa.leituras("whatsapp:1") == 2; }));
  trocarDeConta("u2");
  // Noticed at once: the snapshot goes, with one notice.
  EXPECT_FALSE(c->atual());
  EXPECT_EQ(c->retrato(), nullptr);
  EXPECT_EQ(avisos, 2);
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  ASSERT_TRUE(falha);
  EXPECT_THROW(std::rethrow_exception(falha), zerezi::ContaMudou);
  EXPECT_EQ(c->retrato(), nullptr);
  EXPECT_EQ(avisos, 2);

  // The same person back does not bring the stale client back.
  trocarDeConta("u1");
  EXPECT_FALSE(c->atual());
  const auto antes = servico.pedidos().size();
  EXPECT_THROW(base::rodar(c->carregar()), zerezi::ContaMudou);
  EXPECT_EQ(servico.pedidos().size(), antes);
}

TEST_F(ClienteDoAtendimento, DisposingRefusesEveryRequestWithoutSendingIt) {
  auto c = novo();
  base::rodar(c->carregar());
  const auto geracao = c->geracao();
  c->dispose();
  EXPECT_FALSE(c->atual());
  EXPECT_EQ(c->retrato(), nullptr);
  EXPECT_GT(c->geracao(), geracao);
  const auto antes = servico.pedidos().size();
  auto recusa = [](base::Tarefa<void> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (const zerezi::ErroDeEstadoMensagens& e) {
      return std::string(e.what());
    }
    return std::string("(sem erro)");
  };
  EXPECT_EQ(recusa(c->carregar()), "atendimento_descartado");
  EXPECT_EQ(recusa(c->abrirConversa("5511")), "atendimento_descartado");
  EXPECT_EQ(servico.pedidos().size(), antes);
  // The account changing later tells nobody: it no longer listens.
  trocarDeConta("u2");
  EXPECT_EQ(avisos, 1);
}

TEST_F(ClienteDoAtendimento, AClientFreedWhileItsLoadRunsLeavesTheLoadToFailQuietly) {
  auto c = novo();
  mesa.atrasar("GET", "", 200ms);
  std::string erro;
  bool fim = false;
  base::disparar(
      [](AtendimentoCliente* c, std::string* erro, bool* fim) -> base::Tarefa<void> {
        try {
          co_await c->carregar();
        } catch (const std::exception& e) {
          *erro = e.what();
        }
        *fim = true;
      }(c.get(), &erro, &fim),
      "carga de um cliente liberado");
  ASSERT_TRUE(teste::esperarAte([&] { return mesa.leituras("whatsapp:1") == 1; }));
  c.reset();
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_EQ(erro, "atendimento_descartado");
}

TEST_F(ClienteDoAtendimento, AMalformedSnapshotFailsAndKeepsTheLastOne) {
  auto c = novo();
  base::rodar(c->carregar());
  for (const char* corpo : {R"({"config": [], "respostas": []})", R"({"empresa": "Loja"})"}) {
    mesa.responderRetrato("whatsapp:1", corpo);
    EXPECT_THROW(base::rodar(c->carregar()), zerezi::ErroDeFormatoMensagens) << corpo;
    ASSERT_NE(c->retrato(), nullptr);
    EXPECT_EQ(c->retrato()->respostas.json().size(), 2u);
  }
  EXPECT_EQ(avisos, 1);
}

TEST_F(ClienteDoAtendimento, ChangingAConversationPatchesItsRecordAndReloads) {
  auto c = novo();
  base::rodar(c->carregar());
  base::rodar(c->alterar("5511", json{{"estado", "adiada"}, {"adiar_ate", 1767312000}}));
  EXPECT_EQ(mesa.leituras("whatsapp:1"), 2);
  EXPECT_EQ(avisos, 2);
  auto r = c->retrato()->conversa("5511");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->json().value("estado", ""), "adiada");
  EXPECT_EQ(r->json().value("adiada", false), true);

  // A refused change reloads nothing.
  mesa.falhar("PATCH", "/conversa/5511", 403, "sem_permissao");
  EXPECT_THROW(base::rodar(c->alterar("5511", json{{"prioridade", "alta"}})), zerezi::LlmException);
  EXPECT_EQ(mesa.leituras("whatsapp:1"), 2);
}

TEST_F(ClienteDoAtendimento, InboxAndContactIdsTravelEncodedInThePath) {
  const std::string caixa = "site:loja zé/1";
  mesa.caixa(caixa);
  auto c = novo(caixa);
  EXPECT_EQ(c->rota(), "/atendimento/conta/site%3Aloja%20z%C3%A9%2F1");
  base::rodar(c->abrirConversa("visitante/7 a"));
  ASSERT_EQ(mesa.operacoes(caixa).size(), 1u);
  EXPECT_EQ(mesa.operacoes(caixa)[0]["contato"], "visitante/7 a");
  EXPECT_TRUE(mesa.operacoes("site:loja zé").empty());
}

TEST_F(ClienteDoAtendimento, EachCallReachesItsRouteWithItsBody) {
  auto c = novo();
  base::rodar(c->carregar());
  base::rodar(c->distribuir("5511", "t1"));
  base::rodar(c->pedirAvaliacao("5511"));
  base::rodar(c->aplicarMacro("5511", "m1", AtendimentoCliente::chave()));
  base::rodar(c->registrarConsentimento("5511", true, "formulário do site", "pedido 42"));
  base::rodar(c->salvarItem("etiquetas", json{{"nome", "Troca"}, {"cor", "#0EA5E9"}}));
  base::rodar(c->salvarConfig(json{{"fuso", "UTC"}, {"limite_diario", 3}}, "ja"));
  base::rodar(c->cadastrarAnexo("tabela.pdf", "application/pdf", std::string("%PDF\0x", 6)));
  base::rodar(c->vincularEmpresa("e1"));
  const std::string anexo = c->retrato()->anexos.json().at(0).value("id", "");
  base::rodar(c->retirarAnexo(anexo));
  std::vector<std::string> ops;
  for (const auto& o : mesa.operacoes("whatsapp:1")) ops.push_back(o["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"distribuir", "csat", "macro", "consentimento", "etiquetas", "config",
                                           "anexo", "empresa", "retirar_anexo"}));
  // The macro labelled and resolved the conversation on the service.
  EXPECT_EQ(mesa.conversa("whatsapp:1", "5511")["estado"], "resolvida");
  EXPECT_EQ(mesa.consentimentos("whatsapp:1").at(0), (json{{"contato", "5511"},
                                                           {"finalidade", "campanha_whatsapp"},
                                                           {"fonte", "formulário do site"},
                                                           {"evidencia", "pedido 42"},
                                                           {"consentido", true}}));
  EXPECT_EQ(mesa.caixa("whatsapp:1")["config"], (json{{"fuso", "UTC"}, {"limite_diario", 3}}));
  EXPECT_EQ(mesa.operacoes("whatsapp:1")[5]["corpo"]["idioma"], "ja");
  // The attachment went as Base64 and is back out of the catalogue.
  EXPECT_EQ(mesa.operacoes("whatsapp:1")[6]["corpo"]["tamanho"], 6);
  EXPECT_TRUE(c->retrato()->anexos.json().empty());
  // The writes that change the catalogue reloaded it: the new label is there.
  EXPECT_EQ(c->retrato()->etiquetas.json().size(), 3u);
  EXPECT_EQ(json::array({"vip"}), mesa.conversa("whatsapp:1", "5511")["etiquetas"]);
}

TEST_F(ClienteDoAtendimento, ACampaignSendsItsRecipientsSortedAndRefusesAnEmptyOrHugeList) {
  auto c = novo();
  mesa.caixa("whatsapp:1")["modelos"] = {"boas_vindas"};
  mesa.caixa("whatsapp:1")["destinatarios"] = json::parse(R"([{"id":"55"},{"id":"11"},{"id":"33"}])");
  const auto destinatarios = base::rodar(c->destinatarios());
  EXPECT_EQ(destinatarios.size(), 3u);
  base::rodar(c->criarCampanha(AtendimentoCliente::chave(), "boas_vindas", "pt_BR", {"55", "11", "33"}));
  ASSERT_EQ(mesa.campanhas("whatsapp:1").size(), 1u);
  EXPECT_EQ(mesa.campanhas("whatsapp:1")[0]["contatos"], json::array({"11", "33", "55"}));

  const auto antes = servico.pedidos().size();
  EXPECT_THROW(base::rodar(c->criarCampanha(AtendimentoCliente::chave(), "boas_vindas", "pt_BR", {})),
               zerezi::ErroDeEstadoMensagens);
  std::vector<std::string> muitos;
  for (int i = 0; i < 101; ++i) muitos.push_back(std::to_string(i));
  EXPECT_THROW(base::rodar(c->criarCampanha(AtendimentoCliente::chave(), "boas_vindas", "pt_BR", muitos)),
               zerezi::ErroDeEstadoMensagens);
  EXPECT_THROW(base::rodar(c->cadastrarAnexo("grande.bin", "application/octet-stream",
                                             std::string(AtendimentoCliente::kLimiteDoAnexo + 1, 'x'))),
               zerezi::ErroDeEstadoMensagens);
  EXPECT_EQ(servico.pedidos().size(), antes);
}

TEST_F(ClienteDoAtendimento, ARetriedAttemptKeepsItsKeyAndTheDeskActsOnce) {
  auto c = novo();
  const std::string tentativa = AtendimentoCliente::chave();
  // The first try is lost on the way; the person retries the same send.
  mesa.falhar("POST", "/resposta", 503, "indisponivel");
  EXPECT_THROW(base::rodar(c->enviarResposta("5511", "r1", tentativa)), zerezi::LlmException);
  base::rodar(c->enviarResposta("5511", "r1", tentativa));
  base::rodar(c->enviarResposta("5511", "r1", tentativa));
  EXPECT_EQ(mesa.vezesDaChave(tentativa), 2);
  auto enviadas = [&] {
    int n = 0;
    for (const auto& o : mesa.operacoes("whatsapp:1")) n += o["op"] == "resposta";
    return n;
  };
  EXPECT_EQ(enviadas(), 1);
  // A new attempt draws a new key and sends again.
  const std::string nova = AtendimentoCliente::chave();
  EXPECT_NE(nova, tentativa);
  base::rodar(c->enviarResposta("5511", "r1", nova));
  EXPECT_EQ(enviadas(), 2);
  EXPECT_EQ(mesa.chaves(), (std::vector<std::string>{tentativa, tentativa, nova}));
}

TEST_F(ClienteDoAtendimento, ARefusedCampaignIsCarriedOutWhenRetriedWithItsKey) {
  auto c = novo();
  json& caixa = mesa.caixa("whatsapp:1");
  caixa["modelos"] = {"boas_vindas"};
  caixa["destinatarios"] = json::parse(R"([{"id":"11"}])");
  struct Caso {
    const char* nome;
    std::function<void()> recusar, consertar;
  };
  const std::vector<Caso> casos = {
      {"a template not approved yet", [&] { caixa["modelos"] = json::array(); },
       [&] { caixa["modelos"] = {"boas_vindas"}; }},
      {"a recipient who has not consented yet", [&] { caixa["destinatarios"] = json::array(); },
       [&] { caixa["destinatarios"] = json::parse(R"([{"id":"11"}])"); }},
      {"the daily limit reached", [&] { caixa["config"]["limite_diario"] = mesa.campanhas("whatsapp:1").size(); },
       [&] { caixa["config"]["limite_diario"] = 100; }},
      {"a failure scripted on the service", [&] { mesa.falhar("POST", "/campanhas", 503, "indisponivel"); }, [] {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string tentativa = AtendimentoCliente::chave();
    const auto antes = mesa.campanhas("whatsapp:1").size();
    caso.recusar();
    EXPECT_ANY_THROW(base::rodar(c->criarCampanha(tentativa, "boas_vindas", "pt_BR", {"11"})));
    EXPECT_EQ(mesa.campanhas("whatsapp:1").size(), antes);
    caso.consertar();
    base::rodar(c->criarCampanha(tentativa, "boas_vindas", "pt_BR", {"11"}));
    EXPECT_EQ(mesa.campanhas("whatsapp:1").size(), antes + 1) << "the retry was taken for a repeat";
    // Once carried out, the same key changes nothing again.
    base::rodar(c->criarCampanha(tentativa, "boas_vindas", "pt_BR", {"11"}));
    EXPECT_EQ(mesa.campanhas("whatsapp:1").size(), antes + 1);
  }
}

TEST(ChaveDoAtendimento, IsTwentyFourLowerCaseHexDigitsNewEachTime) {
  const std::regex forma("^[0-9a-f]{24}$");
  std::set<std::string> vistas;
  for (int i = 0; i < 200; ++i) {
    const std::string k = AtendimentoCliente::chave();
    EXPECT_TRUE(std::regex_match(k, forma)) << k;
    vistas.insert(k);
  }
  EXPECT_EQ(vistas.size(), 200u);
}

TEST_F(ClienteDoAtendimento, TheServiceRefusalsReadAsTheDesksOwnTexts) {
  chave = "chave-de-quem-responde";
  auto c = novo();
  mesa.caixa("whatsapp:1")["modelos"] = {"boas_vindas"};
  auto texto = [](base::Tarefa<void> t, const char* idioma) {
    try {
      base::rodar(std::move(t));
    } catch (...) {
      return AtendimentoCliente::textoDoErro(std::current_exception(), idioma);
    }
    return std::string("(sem erro)");
  };
  EXPECT_EQ(texto(c->salvarConfig(json::object(), "pt"), "pt"), "Você não tem permissão para esta ação.");
  EXPECT_EQ(texto(c->enviarResposta("5511", "nao-existe", AtendimentoCliente::chave()), "en"),
            "This item is not available. Refresh the data.");
  chave = "chave-da-conta";
  zerezi::MensagensApi::esquecer();
  auto admin = novo();
  EXPECT_EQ(texto(admin->criarCampanha(AtendimentoCliente::chave(), "boas_vindas", "pt_BR", {"ninguem"}), "ja"),
            "承認済みテンプレートと受信者の同意を確認してください。");
  mesa.falhar("POST", "/campanhas", 429, "atendimento_limite_diario");
  EXPECT_EQ(texto(admin->criarCampanha(AtendimentoCliente::chave(), "boas_vindas", "pt_BR", {"x"}), "es"),
            "O limite diário de campanhas foi atingido.");
  // An account change is no service refusal.
  trocarDeConta("u2");
  EXPECT_EQ(texto(admin->carregar(), "pt"),
            "Não foi possível confirmar esta ação. Atualize os dados antes de tentar novamente.");
}

} // namespace
} // namespace atendimento_cliente_teste
