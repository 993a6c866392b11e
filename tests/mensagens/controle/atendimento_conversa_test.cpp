// A conversation's service desk over the fake service's desk: in the main
// process straight on the controller's adapter, and from a messages window
// through the real link (the relay's loopback server and the window's
// controller, in this process and in a window process of its own), where
// every refusal must hold the same and send nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/desktop/janelas_flutuantes.hpp"

#include "data/preferencias/store.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/atendente/atendimento_conversa_local.hpp"
#include "mensagens/janela/abrir_janela_mensagens.hpp"
#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atendimento_na_conta.hpp"
#include "tests/mensagens/controle/apoio_controle.hpp"
#include "tests/mensagens/controle/recusas_de_atendimento.hpp"

namespace teste_controle {
namespace {

using zerezi::EstadoAtendimentoConversa;
using zerezi::PortaAtendimentoConversa;
using zerezi::PrioridadeAtendimentoConversa;

const std::string& kChave = kChaveDaTentativa;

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
  EXPECT_EQ(porta.pessoas(),
            (std::vector<zerezi::PessoaAtendimentoConversa>{{"p1", "Bia"}, {"7", "7"}, {"p2", "Caio"}}));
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

TEST_F(AtendimentoDaConversa, RefusalsFromAMessagesWindowProcessSendNothing) {
  // One window process per inbox and right, started as the main process
  // starts one: the port on its command line, the key in its environment.
  struct Grupo {
    std::string caixa;
    bool semAdmin;
    std::string casos;
    std::vector<const Recusa*> recusas;
  };
  std::vector<Grupo> grupos;
  for (std::size_t i = 0; i < recusas().size(); ++i) {
    const auto& c = recusas()[i];
    auto g = std::find_if(grupos.begin(), grupos.end(),
                          [&](const Grupo& x) { return x.caixa == c.caixa && x.semAdmin == c.semAdmin; });
    if (g == grupos.end()) g = grupos.insert(grupos.end(), Grupo{c.caixa, c.semAdmin, "", {}});
    g->casos += (g->casos.empty() ? "" : ",") + std::to_string(i);
    g->recusas.push_back(&c);
  }
  auto& janelas = zerezi::JanelasFlutuantes::instance();
  janelas.usarExecutavel(ZEREZI_JANELA_DE_RECUSAS);
  gchar* d = g_dir_make_tmp("atendimento-janela-XXXXXX", nullptr);
  const std::string pasta = d;
  g_free(d);
  // A failed check ends the test early: the windows, the program and the
  // folder are let go all the same.
  struct Arrumar {
    zerezi::JanelasFlutuantes& janelas;
    std::string pasta;
    ~Arrumar() {
      base::rodar(janelas.fecharTodas());
      janelas.usarExecutavel({});
      std::filesystem::remove_all(pasta);
    }
  } arrumar{janelas, pasta};

  for (const auto& g : grupos) {
    SCOPED_TRACE(g.caixa + (g.semAdmin ? " without admin rights" : ""));
    mesa->chave("chave-da-conta", !g.semAdmin);
    zerezi::AparenciaJanelaConversa a;
    a.idioma = "pt";
    a.pidPai = int(::getpid());
    auto relay = base::rodar(zerezi::RelayPaiConversaMensagens::abrir(
        [] { return true; }, zerezi::JsonJanela::parse(a.paraJson().dump()), controle(g.caixa)));
    const std::string saida = pasta + "/" + g.caixa + (g.semAdmin ? "-sem-admin" : "") + ".json";
    const auto antes = pedidosDaMesa();
    int encerramentos = 0;
    const std::string chave = json::array({"u1", g.caixa, "c1"}).dump();
    auto aberta = base::rodar(janelas.abrirMensagens(
        [] { return true; },
        [&]() -> base::Tarefa<void> {
          ++encerramentos;
          co_return;
        },
        chave, [] { return false; },
        [&]() -> base::Tarefa<zerezi::PreparoDaJanelaFilha> {
          const auto config =
              zerezi::ConfiguracaoJanelaMensagens::criar(relay->configuracao().porta, relay->configuracao().token);
          auto p = zerezi::preparoDaJanelaMensagens(config);
          p.ambiente = {{"ZEREZI_ENSAIO_CASOS", g.casos}, {"ZEREZI_ENSAIO_SAIDA", saida}};
          co_return p;
        }));
    ASSERT_EQ(aberta, zerezi::ResultadoJanelaFlutuante::abriu);
    ASSERT_TRUE(teste::esperarAte([&] { return encerramentos == 1; }, std::chrono::seconds(30)));
    const json r = json::parse(std::ifstream(saida), nullptr, false);
    ASSERT_TRUE(r.is_object()) << "the window wrote no answers";
    EXPECT_FALSE(r.contains("falhou")) << r.dump();
    EXPECT_EQ(r.value("carregar", "?"), "") << "the window reads the desk";
    EXPECT_TRUE(r.value("retrato", false));
    ASSERT_EQ(r["casos"].size(), g.recusas.size()) << r.dump();
    for (std::size_t i = 0; i < g.recusas.size(); ++i) {
      SCOPED_TRACE(g.recusas[i]->nome);
      const auto& caso = r["casos"][i];
      EXPECT_EQ(caso["nome"], g.recusas[i]->nome);
      EXPECT_NE(caso["erro"], "") << "a refusal came back as a success";
      EXPECT_TRUE(caso["atual"]) << "a refusal leaves the link standing";
    }
    EXPECT_EQ(pedidosDaMesa(), antes) << "a refusal reached the desk";
    base::rodar(relay->revogar());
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
    respostas.push_back(
        {{"id", "r" + std::to_string(i)}, {"nome", "Resposta"}, {"atalho", "r"}, {"texto", std::string(1000, 'x')}});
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
  g_timeout_add(
      100,
      +[](gpointer d) -> gboolean {
        auto* t = static_cast<std::pair<std::string*, base::Ouvivel*>*>(d);
        *t->first = "u2";
        t->second->notifyListeners();
        return G_SOURCE_REMOVE;
      },
      &troca);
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
