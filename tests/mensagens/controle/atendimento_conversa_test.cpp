// A conversation's service desk over the fake service's desk: in the main
// process straight on the controller's adapter, and from a messages window
// through the real link (the relay's loopback server and the window's
// controller), where every refusal must hold the same and send nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/atendente/atendimento_conversa_local.hpp"
#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/mensagens/controle/apoio_controle.hpp"

namespace teste_controle {
namespace {

using zerezi::EstadoAtendimentoConversa;
using zerezi::PortaAtendimentoConversa;
using zerezi::PrioridadeAtendimentoConversa;

const std::string kChave = "0123456789abcdef01234567";

class AtendimentoDaConversa : public BaseDoControle {
protected:
  void SetUp() override {
    BaseDoControle::SetUp();
    mesa = std::make_unique<fakes::AtendimentoNaConta>(servico);
    for (const char* caixa : {"whatsapp:1", "messenger:2", "telegram:3"}) {
      mesa->exemplo(caixa);
      mesa->caixa(caixa)["config"]["csat_canais"] = json::array({"messenger"});
      mesa->conversa(caixa, "c1");
      conversa(caixa, "c1", 100);
    }
    servico.pessoasNasMensagens("messenger:2", "[]", "[]", "responder");
    servico.pessoasNasMensagens("telegram:3", "[]", "[]", "ver");
    servico.pessoasNasMensagens("whatsapp:1",
                                R"([{"id":"p1","nome":"Bia","papel":"responder"},{"id":"","nome":"Sem id"},
                                    {"id":7},{"id":"p2","name":"Caio"}])",
                                "[]", "dono");
  }
  void TearDown() override {
    ligacoes.clear();
    mesa.reset();
    BaseDoControle::TearDown();
  }

  // The window's side of a real link to the controller of `caixa`/"c1".
  struct Ligacao {
    std::shared_ptr<zerezi::RelayPaiConversaMensagens> relay;
    std::unique_ptr<zerezi::ControleConversaRemoto> remoto;
    ~Ligacao() {
      if (remoto) remoto->dispose();
      if (relay) base::rodar(relay->revogar());
    }
  };
  PortaAtendimentoConversa& pelaJanela(zerezi::ControleConversaLocal& local) {
    ligacoes.push_back(std::make_unique<Ligacao>());
    auto& ligacao = ligacoes.back();
    zerezi::AparenciaJanelaConversa a;
    a.tema = zerezi::ModoDoTema::light;
    a.idioma = "pt";
    a.pidPai = 77;
    zerezi::JsonJanela visual = zerezi::JsonJanela::parse(a.paraJson().dump());
    ligacao->relay = base::rodar(zerezi::RelayPaiConversaMensagens::abrir([] { return true; }, visual, local));
    ligacao->remoto = base::rodar(zerezi::ControleConversaRemoto::conectar(
        zerezi::ConfiguracaoJanelaMensagens::criar(ligacao->relay->configuracao().porta,
                                                  ligacao->relay->configuracao().token),
        std::chrono::hours(1)));
    return ligacao->remoto->atendimento();
  }

  std::size_t pedidosDaMesa() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos())
      if (p.caminho.starts_with("/zu/mensagens/atendimento/") && p.metodo != "GET") ++n;
    return n;
  }

  // The application state's change source, which outlives the controllers.
  base::Ouvivel appState;
  std::unique_ptr<fakes::AtendimentoNaConta> mesa;
  std::vector<std::unique_ptr<Ligacao>> ligacoes;
};

TEST_F(AtendimentoDaConversa, CarregarNarrowsTheDeskToThisConversationAndReadsItsPeople) {
  mesa->conversa("whatsapp:1", "outra");
  auto& porta = controle("whatsapp:1").atendimento();
  int avisos = 0;
  porta.adicionarOuvinte([&] { ++avisos; });
  EXPECT_FALSE(porta.retrato()) << "nothing is read at creation";
  base::rodar(porta.carregar());
  const auto r = porta.retrato();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->conversas.json().size(), 1u);
  EXPECT_EQ(r->conversas.json()[0]["id"], "c1");
  EXPECT_EQ(r->config.json().size(), 2u) << r->config.json().dump();
  EXPECT_EQ(r->config.json()["csat_canais"], json::array({"messenger"}));
  EXPECT_TRUE(r->artigos.json().empty());
  EXPECT_TRUE(r->empresas.json().empty());
  EXPECT_EQ(r->respostas.json().size(), 2u);
  EXPECT_TRUE(r->podeAdministrar);
  EXPECT_EQ(porta.pessoas(), (std::vector<zerezi::PessoaAtendimentoConversa>{{"p1", "Bia"}, {"7", "7"}, {"p2", "Caio"}}));
  EXPECT_GE(avisos, 2);

  // A conversation the desk does not know still gets the inbox's catalogue.
  auto& nova = controle("whatsapp:1", "nunca-vista").atendimento();
  base::rodar(nova.carregar());
  ASSERT_TRUE(nova.retrato());
  EXPECT_TRUE(nova.retrato()->conversas.json().empty());
  EXPECT_EQ(nova.retrato()->macros.json().size(), 1u);
}

TEST_F(AtendimentoDaConversa, WhatIsOfferedReachesTheDeskWithItsBody) {
  auto& porta = controle("whatsapp:1").atendimento();
  base::rodar(porta.abrir());
  base::rodar(porta.estado(EstadoAtendimentoConversa::resolvida));
  base::rodar(porta.estado(EstadoAtendimentoConversa::adiada, 0));
  base::rodar(porta.prioridade(PrioridadeAtendimentoConversa::urgente));
  base::rodar(porta.etiquetas({}));
  base::rodar(porta.etiquetas({"urgente", "vip"}));
  base::rodar(porta.equipe("t1"));
  base::rodar(porta.aplicarMacro("m1", kChave));
  base::rodar(porta.registrarConsentimento(false, "", ""));
  base::rodar(porta.registrarConsentimento(true, "ticket 42", "formulário do site"));
  std::vector<json> corpos;
  for (const auto& p : servico.pedidos())
    if (p.caminho.starts_with("/zu/mensagens/atendimento/conta/whatsapp:1") && p.metodo != "GET")
      corpos.push_back(json{{"m", p.metodo},
                            {"c", p.caminho.substr(std::string("/zu/mensagens/atendimento/conta/whatsapp:1").size())},
                            {"b", p.corpo.empty() ? json() : json::parse(p.corpo)}});
  const json esperado = json::parse(R"([
    {"m":"POST","c":"/conversa/c1/abrir","b":null},
    {"m":"PATCH","c":"/conversa/c1","b":{"estado":"resolvida"}},
    {"m":"PATCH","c":"/conversa/c1","b":{"estado":"adiada","adiar_ate":0}},
    {"m":"PATCH","c":"/conversa/c1","b":{"prioridade":"urgente"}},
    {"m":"PATCH","c":"/conversa/c1","b":{"etiquetas":[]}},
    {"m":"PATCH","c":"/conversa/c1","b":{"etiquetas":["urgente","vip"]}},
    {"m":"POST","c":"/conversa/c1/distribuir","b":{"equipe":"t1"}},
    {"m":"POST","c":"/conversa/c1/macro","b":{"id":"m1","chave":"0123456789abcdef01234567"}},
    {"m":"POST","c":"/consentimentos","b":{"contato":"c1","finalidade":"campanha_whatsapp","fonte":"","evidencia":"","consentido":false}},
    {"m":"POST","c":"/consentimentos","b":{"contato":"c1","finalidade":"campanha_whatsapp","fonte":"formulário do site","evidencia":"ticket 42","consentido":true}}
  ])");
  EXPECT_EQ(json(corpos), esperado);
  EXPECT_EQ(mesa->conversa("whatsapp:1", "c1")["etiquetas"], json::array({"urgente", "vip"}));

  // A rating goes only where the inbox's channel takes one.
  auto& messenger = controle("messenger:2").atendimento();
  base::rodar(messenger.carregar());
  base::rodar(messenger.pedirAvaliacao());
  EXPECT_EQ(pedidosPara("/atendimento/conta/messenger:2/conversa/c1/csat").size(), 1u);
}

// Each refusal, the code the main process gives it, and nothing sent.
struct Recusa {
  const char* nome;
  const char* caixa;
  std::function<base::Tarefa<void>(PortaAtendimentoConversa&)> op;
  const char* codigo;
  bool semAdmin = false;
};

const std::vector<Recusa>& recusas() {
  static const std::vector<Recusa> r = {
      {"a saved reply not offered", "whatsapp:1", [](auto& p) { return p.enviarResposta("r9", kChave); },
       "recurso_nao_oferecido"},
      {"a macro with an upper-case key", "whatsapp:1",
       [](auto& p) { return p.aplicarMacro("m1", "0123456789ABCDEF01234567"); }, "recurso_nao_oferecido"},
      {"a macro with a 23-digit key", "whatsapp:1",
       [](auto& p) { return p.aplicarMacro("m1", kChave.substr(1)); }, "recurso_nao_oferecido"},
      {"a team not offered", "whatsapp:1", [](auto& p) { return p.equipe("t9"); }, "equipe_nao_oferecida"},
      {"one label not offered among offered ones", "whatsapp:1",
       [](auto& p) { return p.etiquetas({"vip", "nova"}); }, "etiqueta_nao_oferecida"},
      {"a negative postponement", "whatsapp:1",
       [](auto& p) { return p.estado(EstadoAtendimentoConversa::adiada, -5); }, "agendamento_invalido"},
      {"a date on an open conversation", "whatsapp:1",
       [](auto& p) { return p.estado(EstadoAtendimentoConversa::aberta, 5); }, "agendamento_invalido"},
      {"a rating on a channel not listed", "whatsapp:1", [](auto& p) { return p.pedirAvaliacao(); },
       "avaliacao_indisponivel"},
      {"consent without its source", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(true, "ticket", "  "); }, "consentimento_invalido"},
      {"consent with a source of 121 characters", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(false, "", std::string(121, 'a')); }, "consentimento_invalido"},
      {"consent with evidence of 501 characters", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(false, std::string(501, 'a'), ""); }, "consentimento_invalido"},
      {"consent outside WhatsApp", "messenger:2", [](auto& p) { return p.registrarConsentimento(false, "", ""); },
       "consentimento_invalido"},
      {"consent by one who does not administer", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(true, "ticket", "site"); }, "consentimento_invalido", true},
      {"a read-only role opening the desk", "telegram:3", [](auto& p) { return p.abrir(); }, "atendimento_encerrado"},
      {"a read-only role setting a priority", "telegram:3",
       [](auto& p) { return p.prioridade(PrioridadeAtendimentoConversa::alta); }, "atendimento_encerrado"},
  };
  return r;
}

TEST_F(AtendimentoDaConversa, RefusalsInTheMainProcessSendNothing) {
  for (const auto& c : recusas()) {
    SCOPED_TRACE(c.nome);
    mesa->chave("chave-da-conta", !c.semAdmin);
    auto& porta = controle(c.caixa).atendimento();
    base::rodar(porta.carregar());
    const auto antes = pedidosDaMesa();
    EXPECT_EQ(falha(c.op(porta)), c.codigo);
    EXPECT_EQ(pedidosDaMesa(), antes);
  }
  // Reading needs no right to reply.
  auto& ver = controle("telegram:3").atendimento();
  EXPECT_EQ(falha(ver.carregar()), "");
  EXPECT_TRUE(ver.retrato());
}

TEST_F(AtendimentoDaConversa, RefusalsThroughAMessagesWindowSendNothing) {
  // One window per inbox, as a person would keep it open.
  std::map<std::string, PortaAtendimentoConversa*> janelas;
  for (const auto& c : recusas()) {
    SCOPED_TRACE(c.nome);
    mesa->chave("chave-da-conta", !c.semAdmin);
    auto*& janela = janelas[c.caixa];
    if (!janela) janela = &pelaJanela(controle(c.caixa));
    auto& porta = *janela;
    base::rodar(porta.carregar());
    ASSERT_TRUE(porta.retrato()) << "the window rebuilds the narrowed desk";
    const auto antes = pedidosDaMesa();
    EXPECT_NE(falha(c.op(porta)), "");
    EXPECT_EQ(pedidosDaMesa(), antes);
    EXPECT_TRUE(porta.atual()) << "a refusal leaves the link standing";
  }
}

TEST_F(AtendimentoDaConversa, TheWindowCarriesTheDeskAndItsPeople) {
  auto& porta = pelaJanela(controle("whatsapp:1"));
  base::rodar(porta.abrir());
  const auto r = porta.retrato();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->conversas.json().size(), 1u);
  EXPECT_EQ(porta.pessoas().size(), 3u);
  base::rodar(porta.enviarResposta("r1", kChave));
  EXPECT_EQ(mesa->vezesDaChave(kChave), 1);
  base::rodar(porta.estado(EstadoAtendimentoConversa::adiada, 1'900'000'000));
  EXPECT_EQ(mesa->conversa("whatsapp:1", "c1")["estado"], "adiada");
}

TEST_F(AtendimentoDaConversa, ADeskTooLargeForTheLinkIsRefusedThereButServesTheMainWindow) {
  json respostas = json::array();
  for (int i = 0; i < 1100; ++i)
    respostas.push_back({{"id", "r" + std::to_string(i)}, {"nome", "Resposta"}, {"atalho", "r"},
                         {"texto", std::string(1000, 'x')}});
  mesa->caixa("whatsapp:1")["respostas"] = respostas;
  auto& local = controle("whatsapp:1");
  auto& porta = pelaJanela(local);
  try {
    base::rodar(porta.carregar());
    ADD_FAILURE() << "an answer over the link's limit went through";
  } catch (const zerezi::ComandoJanelaMensagensRecusado& e) {
    EXPECT_EQ(e.codigo(), zerezi::CodigoJanelaMensagens::tamanho);
  }
  EXPECT_FALSE(porta.retrato());
  ASSERT_TRUE(local.atendimento().retrato());
  EXPECT_EQ(local.atendimento().retrato()->respostas.json().size(), 1100u);
}

TEST_F(AtendimentoDaConversa, AnAccountChangeMidRequestEndsInAnErrorAndTheDeskStaysStale) {
  zerezi::OpcoesControleLocal o;
  o.fonteDaConta = &appState;
  auto& c = controle("whatsapp:1", "c1", o);
  auto& porta = c.atendimento();
  base::rodar(porta.carregar());
  mesa->atrasar("POST", "/conversa/c1/resposta", std::chrono::milliseconds(300));
  auto envio = porta.enviarResposta("r1", kChave);
  std::pair<std::string*, base::Ouvivel*> troca{&conta, &appState};
  g_timeout_add(100, +[](gpointer d) -> gboolean {
    auto* t = static_cast<std::pair<std::string*, base::Ouvivel*>*>(d);
    *t->first = "u2";
    t->second->notifyListeners();
    return G_SOURCE_REMOVE;
  }, &troca);
  EXPECT_NE(falha(std::move(envio)), "") << "an answer after the switch is not a success";
  EXPECT_FALSE(porta.atual());
  EXPECT_FALSE(porta.retrato());
  EXPECT_TRUE(porta.pessoas().empty());
  conta = "u1";
  EXPECT_FALSE(porta.atual()) << "the desk stays bound to the account it began with";
}

TEST_F(AtendimentoDaConversa, DisposedDeskIsEmptyAndDisposesOnce) {
  auto& c = controle("whatsapp:1");
  auto& porta = c.atendimento();
  base::rodar(porta.carregar());
  c.dispose();
  EXPECT_FALSE(porta.atual());
  EXPECT_FALSE(porta.retrato());
  EXPECT_TRUE(porta.pessoas().empty());
  porta.dispose();
  EXPECT_EQ(falha(porta.carregar()), "atendimento_encerrado");
}

} // namespace
} // namespace teste_controle
