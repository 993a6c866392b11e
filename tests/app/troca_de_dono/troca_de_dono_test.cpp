#include <glib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/memoria.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/linhas_do_log.hpp"

namespace {

using zerezi::Conversation;
using zerezi::Memoria;
using zerezi::Store;

constexpr const char* kConvidado = "0a1b2c@aparelho.local";

class TrocaDeDonoTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    zerezi::Tarefas::instance().lista.clear();
    log_.emplace();
  }
  void TearDown() override {
    log_.reset();
    zerezi::Tarefas::instance().lista.clear();
    EstadoTeste::TearDown();
  }

  static std::vector<std::string> linhas() { return teste::LinhasDoLog::linhas(); }

  void dono(const std::string& conta) { base::rodar(store->setContaLocal(conta)); }
  void trocar(const std::string& conta) { base::rodar(sincronizacaoDaConta(*estado)._trocarDonoLocal(conta)); }

  Conversation conversaDe(const std::string& conta, const std::string& titulo, std::optional<std::string> remoto = {}) {
    Conversation c = gravarConversaComMensagem(titulo, 1000);
    c.conta = conta;
    c.remoteId = std::move(remoto);
    c.syncState = c.remoteId ? "synced" : "local";
    base::rodar(db->upsertConversation(c));
    return c;
  }
  Memoria memoriaDe(const std::string& conta, std::optional<std::string> remoto = {}) {
    Memoria m(zerezi::NucleoDoEstado::newId(), "gosta de chá");
    m.conta = conta;
    m.remoteId = std::move(remoto);
    m.syncState = m.remoteId ? "synced" : "local";
    base::rodar(db->upsertMemoria(m));
    return m;
  }
  void tarefaDe(const std::string& conta, const std::string& id) {
    zerezi::Tarefa t;
    t.id = id;
    t.dono = Store::chaveDasTarefasDaConta(conta);
    zerezi::Tarefas::instance().lista.push_back(t);
  }
  std::string donoDaTarefa(const std::string& id) { return zerezi::Tarefas::instance().porId(id)->dono; }
  Conversation relida(const Conversation& c) { return *base::rodar(db->getConversation(c.id())); }

  std::optional<teste::LinhasDoLog> log_;
};

TEST_F(TrocaDeDonoTest, SameOwnerInAnotherCaseOrWithBlanksAndEmptyOwnerChangeNothing) {
  dono("ana@x.com");
  auto c = conversaDe("ana@x.com", "minha");
  nucleo(*estado).current = c;
  listaDeConversas(*estado).busca = "chá";
  sincronizacaoDaConta(*estado).erroDeSync = "falhou";
  base::rodar(store->setLastSync(123));

  for (const char* mesma : {"  ANA@X.com ", "ana@x.com", "", "   "}) {
    SCOPED_TRACE(mesma);
    trocar(mesma);
    EXPECT_EQ(store->contaLocal(), "ana@x.com");
    ASSERT_TRUE(nucleo(*estado).current);
    EXPECT_EQ(listaDeConversas(*estado).busca, "chá");
    EXPECT_EQ(sincronizacaoDaConta(*estado).erroDeSync, "falhou");
    EXPECT_EQ(store->lastSync(), 123);
  }
}

TEST_F(TrocaDeDonoTest, GuestSigningInHandsItsConversationsMemoriesAndTasksToTheAccount) {
  dono(kConvidado);
  std::vector<Conversation> doConvidado = {conversaDe(kConvidado, "um", "srv-1"), conversaDe(kConvidado, "dois"),
                                           conversaDe(kConvidado, "três", "srv-3")};
  auto deOutro = conversaDe("outro@aparelho.local", "de outro convidado");
  auto memoria = memoriaDe(kConvidado, "mem-1");
  tarefaDe(kConvidado, "t1");
  tarefaDe("bia@y.com", "t2");
  base::rodar(store->setLastSync(999));
  nucleo(*estado).current = doConvidado[0];

  trocar(" Ana@X.com");

  EXPECT_EQ(store->contaLocal(), "ana@x.com");
  for (const auto& c : doConvidado) {
    auto r = relida(c);
    EXPECT_EQ(r.conta, "ana@x.com") << c.title;
    EXPECT_FALSE(r.remoteId) << c.title;
    EXPECT_EQ(r.syncState, "local") << c.title;
  }
  EXPECT_EQ(relida(deOutro).conta, "outro@aparelho.local");
  auto memorias = base::rodar(db->listMemorias("ana@x.com"));
  ASSERT_EQ(memorias.size(), 1u);
  EXPECT_FALSE(memorias[0].remoteId);
  EXPECT_EQ(nucleo(*estado).totalMemorias, 1);
  EXPECT_EQ(donoDaTarefa("t1"), Store::chaveDasTarefasDaConta("ana@x.com"));
  EXPECT_EQ(donoDaTarefa("t2"), Store::chaveDasTarefasDaConta("bia@y.com"));
  const auto logadas = linhas();
  EXPECT_NE(std::find(logadas.begin(), logadas.end(), "[conta] 3 conversa(s) de convidado adotadas"), logadas.end());
  EXPECT_FALSE(nucleo(*estado).current);
  EXPECT_EQ(store->lastSync(), 0);
  EXPECT_EQ(listaDeConversas(*estado).conversations.size(), 3u) << "the list shows the account's conversations";
}

TEST_F(TrocaDeDonoTest, AnotherRealAccountForgetsTheFirstOnesDataButKeepsItsRows) {
  dono("ana@x.com");
  auto daAna = conversaDe("ana@x.com", "da ana", "srv-a");
  memoriaDe("ana@x.com");
  tarefaDe("ana@x.com", "t1");
  zerezi::Projeto projeto;
  projeto.nome = "site";
  projeto.caminho = "/srv/site";
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(projeto));
  ASSERT_FALSE(zerezi::Projetos::instance().conhecidos.empty());
  base::rodar(store->setPastas({"trabalho"}));
  base::rodar(store->setActiveConversation(daAna.id()));
  base::rodar(store->setLastSync(777));
  nucleo(*estado).current = daAna;
  listaDeConversas(*estado).busca = "da";
  projetosDasConversas(*estado).projetosDoEspaco = {{daAna.id(), "trabalho"}};
  projetosDasConversas(*estado).nomesDoEspaco = {"trabalho"};

  // A live session of the old owner, with its hooks.
  bool ferramentasEncerradas = false, sinalDado = false;
  base::Cancelamento fluxo;
  auto sessao = std::make_unique<zerezi::SessaoDeConversa>();
  sessao->gerando = true;
  sessao->encerrarFerramentas = [&] {
    ferramentasEncerradas = true;
    throw std::runtime_error("ferramenta teimosa");
  };
  sessao->sinalPendente = [&] { sinalDado = true; };
  sessao->fluxo = fluxo;
  motorDeTurnos(*estado).sessoes[daAna.id()] = std::move(sessao);

  // A sync retry pending, and the MCP events client holding the account.
  sincronizacaoDaConta(*estado)._timerDaNovaSync = g_timeout_add_seconds(
      600, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
  const unsigned timer = sincronizacaoDaConta(*estado)._timerDaNovaSync;
  sincronizacaoDaConta(*estado)._tentativasDeSync = 3;
  sincronizacaoDaConta(*estado).erroDeSync = "sem rede";
  const auto geracaoDosEventos = zerezi::McpEventosApi::instance().geracao();

  trocar("bia@y.com");

  EXPECT_EQ(store->contaLocal(), "bia@y.com");
  EXPECT_EQ(relida(daAna).conta, "ana@x.com") << "the first account's rows stay";
  EXPECT_EQ(relida(daAna).remoteId, "srv-a");
  EXPECT_TRUE(listaDeConversas(*estado).conversations.empty()) << "but are not listed for the new owner";
  EXPECT_EQ(nucleo(*estado).totalMemorias, 0);
  EXPECT_EQ(donoDaTarefa("t1"), Store::chaveDasTarefasDaConta("ana@x.com"));
  EXPECT_TRUE(zerezi::Projetos::instance().conhecidos.empty());
  EXPECT_TRUE(zerezi::Projetos::instance().recentes.empty());
  EXPECT_TRUE(store->pastas().empty()) << "account settings are removed";
  EXPECT_FALSE(store->activeConversationId());
  EXPECT_EQ(store->lastSync(), 0);

  EXPECT_FALSE(nucleo(*estado).current);
  EXPECT_TRUE(nucleo(*estado).messages.empty());
  EXPECT_EQ(listaDeConversas(*estado).busca, "");
  EXPECT_TRUE(projetosDasConversas(*estado).projetosDoEspaco.empty());
  EXPECT_TRUE(projetosDasConversas(*estado).nomesDoEspaco.empty());
  EXPECT_TRUE(motorDeTurnos(*estado).sessoes.empty());
  EXPECT_TRUE(ferramentasEncerradas);
  EXPECT_TRUE(sinalDado);
  EXPECT_TRUE(fluxo.cancelado());

  EXPECT_EQ(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, timer), nullptr);
  EXPECT_EQ(sincronizacaoDaConta(*estado)._tentativasDeSync, 0);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).erroDeSync);
  EXPECT_GT(zerezi::McpEventosApi::instance().geracao(), geracaoDosEventos) << "the events client forgot the account";
}

TEST_F(TrocaDeDonoTest, WhatWasMadeBeforeAnySignInBecomesTheAccounts) {
  auto semDono = conversaDe("", "antes de tudo");
  memoriaDe("");
  tarefaDe("", "t1");
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir([] {
    zerezi::Projeto p;
    p.nome = "fica";
    p.caminho = "/tmp/fica";
    return p;
  }()));

  trocar("ana@x.com");

  EXPECT_EQ(relida(semDono).conta, "ana@x.com");
  EXPECT_EQ(base::rodar(db->countMemorias("ana@x.com")), 1);
  EXPECT_EQ(nucleo(*estado).totalMemorias, 1);
  EXPECT_EQ(donoDaTarefa("t1"), Store::chaveDasTarefasDaConta("ana@x.com"));
  EXPECT_FALSE(zerezi::Projetos::instance().conhecidos.empty()) << "no account data is forgotten";
}

TEST_F(TrocaDeDonoTest, AGuestBecomingAnotherGuestKeepsItsConversationsButHandsOverItsTasks) {
  dono(kConvidado);
  auto c = conversaDe(kConvidado, "do convidado", "srv-1");
  tarefaDe(kConvidado, "t1");

  trocar("ffee@aparelho.local");

  EXPECT_EQ(relida(c).conta, kConvidado);
  EXPECT_EQ(relida(c).remoteId, "srv-1");
  EXPECT_EQ(donoDaTarefa("t1"), Store::chaveDasTarefasDaConta("ffee@aparelho.local"));
  EXPECT_EQ(store->contaLocal(), "ffee@aparelho.local");
}

} // namespace
