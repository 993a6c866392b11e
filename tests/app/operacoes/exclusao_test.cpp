// Renaming and deleting conversations, here and on the account.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/regex.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/terminal/emulador.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/processos.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::Conversation;
using namespace std::chrono_literals;

class RenomearEApagarTest : public teste::ComServico {
protected:
  std::optional<Conversation> ler(const std::string& id) { return base::rodar(db->getConversation(id)); }

  // Answers in turn, the last one repeated.
  static fakes::ServicoDeConta::Manipulador emSequencia(std::vector<RespostaDoServico> respostas) {
    auto n = std::make_shared<std::size_t>(0);
    return [respostas, n](const PedidoAoServico&) {
      const auto& r = respostas[std::min(*n, respostas.size() - 1)];
      ++*n;
      return r;
    };
  }

  std::vector<std::string> resumo() const {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos()) {
      r.push_back(p.metodo + " " + p.caminho + (p.cabecalho("If-Match") ? " @" + *p.cabecalho("If-Match") : ""));
    }
    return r;
  }
};

// ---- rename ----

TEST_F(RenomearEApagarTest, RenameTrimsAndFallsBackToUntitled) {
  auto c = gravarConversa("Antes", 1000);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "  Depois  "));
  auto g = ler(c.id());
  EXPECT_EQ(g->title, "Depois");
  EXPECT_TRUE(g->tituladaPorIa);
  EXPECT_GT(g->updatedAt, 1000);
  EXPECT_EQ(nucleo(*estado).current->title, "Depois");

  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "   "));
  EXPECT_EQ(ler(c.id())->title, "Sem título");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(RenomearEApagarTest, RenameOnTheAccountRetriesOnceWithTheServersRevision) {
  entrarNaConta();
  auto c = gravarRemota("Antes", "srv-1", 3);
  servico.responder("PATCH", "/zu/conversations/srv-1",
                    emSequencia({conflito(), responde(200, {{"id", "srv-1"}, {"title", "Novo"}, {"revision", 8}})}));
  servico.responder("GET", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 7}}));

  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "Novo"));

  EXPECT_EQ(resumo(), (std::vector<std::string>{"PATCH /zu/conversations/srv-1 @3", "GET /zu/conversations/srv-1",
                                                "PATCH /zu/conversations/srv-1 @7"}));
  EXPECT_EQ(json::parse(servico.pedidos()[0].corpo), json({{"title", "Novo"}}));
  EXPECT_EQ(servico.pedidos()[0].cabecalho("Authorization"), "Bearer chave-1");
  EXPECT_EQ(ler(c.id())->revision, 8);
  EXPECT_EQ(ler(c.id())->title, "Novo");
  EXPECT_FALSE(nucleo(*estado).erro);
}

TEST_F(RenomearEApagarTest, AConflictNamingTheRevisionIsRetriedWithoutAskingAndARevisionOfZeroGoesWithout) {
  entrarNaConta();
  auto c = gravarRemota("Antes", "srv-1", 0);
  servico.responder("PATCH", "/zu/conversations/srv-1",
                    emSequencia({conflito("conflito na revisão (12)"), responde(200, {{"id", "srv-1"}, {"revision", 13}})}));
  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "Novo"));
  EXPECT_EQ(resumo(),
            (std::vector<std::string>{"PATCH /zu/conversations/srv-1", "PATCH /zu/conversations/srv-1 @12"}));
  EXPECT_EQ(ler(c.id())->revision, 13);
}

TEST_F(RenomearEApagarTest, ASecondConflictGivesUpWithANoticeAndKeepsTheLocalName) {
  entrarNaConta();
  auto c = gravarRemota("Antes", "srv-1", 3);
  servico.responder("PATCH", "/zu/conversations/srv-1", conflito());
  servico.responder("GET", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 7}}));
  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "Novo"));
  EXPECT_EQ(servico.pedidos().size(), 3u);
  EXPECT_EQ(nucleo(*estado).erro, "O nome mudou aqui, mas não no servidor.");
  EXPECT_EQ(ler(c.id())->title, "Novo");
  EXPECT_EQ(ler(c.id())->revision, 3);
}

TEST_F(RenomearEApagarTest, ACopyMissingOnTheServerIsMarkedAndNoLongerPatched) {
  entrarNaConta();
  auto c = gravarRemota("Antes", "srv-1", 3);
  servico.responder("PATCH", "/zu/conversations/srv-1", responde(404, {{"error", {{"message", "não existe"}}}}));
  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "Um"));
  EXPECT_TRUE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));
  EXPECT_FALSE(nucleo(*estado).erro);
  servico.esquecerPedidos();
  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "Dois"));
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_EQ(ler(c.id())->title, "Dois");
}

TEST_F(RenomearEApagarTest, ARenameFinishingAfterTheAccountChangedStopsQuietly) {
  entrarNaConta();
  auto c = gravarRemota("Antes", "srv-1", 3);
  servico.responder("PATCH", "/zu/conversations/srv-1", [this](const PedidoAoServico&) {
    base::disparar(store->setContaLocal("outra@exemplo.com"), "troca de conta");
    return responde(200, {{"id", "srv-1"}, {"revision", 9}});
  });
  base::rodar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "Novo"));
  EXPECT_EQ(ler(c.id())->revision, 3);
}

// ---- delete ----

TEST_F(RenomearEApagarTest, SignedOutDeletionRecordsTombstonesAndClearsTheOpenConversation) {
  auto c = gravarRemota("Uma", "srv-1", 2);
  base::rodar(db->upsertMessage(
      zerezi::Message("m1", c.id(), "user", {zerezi::ContentPart::text("oi")}, 1000, 1000)));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  nucleo(*estado).resumosConversas[c.id()] = "resumo";
  base::rodar(store->setMcpsPorConversa({{c.id(), {"fs"}}}));
  zerezi::Navegadores::instance().de(c.id()).criarAba();

  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id())));

  EXPECT_FALSE(ler(c.id()));
  EXPECT_TRUE(base::rodar(db->listMessages(c.id())).empty());
  EXPECT_FALSE(nucleo(*estado).current);
  EXPECT_FALSE(store->activeConversationId());
  EXPECT_FALSE(store->mcpsPorConversa().contains(c.id()));
  EXPECT_FALSE(store->resumosConversas().contains(c.id()));
  EXPECT_FALSE(zerezi::Navegadores::instance().tem(c.id())) << "its in-app browser goes with it";
  auto lapides = store->conversasApagadas();
  EXPECT_TRUE(lapides.contains("c:" + c.id()));
  EXPECT_TRUE(lapides.contains("r:srv-1"));
  EXPECT_TRUE(sincronizacaoDaConta(*estado)._idRemotoFoiApagado("srv-1"));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(RenomearEApagarTest, DeletingAConversationEndsItsShellAndEveryJobOfIt) {
  // A plain /bin/sh that reads no rc file of the person's.
  g_setenv("SHELL", "/bin/sh", TRUE);
  g_unsetenv("ENV");
  g_setenv("PS1", "$ ", TRUE);
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
  auto c = gravarConversa("Com terminal", 1000);
  zerezi::Terminal& t = zerezi::Terminais::instance().de(c.id());
  auto r = base::rodar(t.rodar("sleep 1000 & echo job=$!; echo shell=$$", raiz_));
  ASSERT_TRUE(r && r->codigo == 0) << (r ? r->texto : "");
  // And a command still running in the foreground when the conversation goes.
  std::optional<zerezi::SaidaDoComando> emCurso;
  bool terminou = false;
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](zerezi::Terminal& t, std::string pasta, std::optional<zerezi::SaidaDoComando>& saida,
         bool& fim) -> base::Tarefa<void> {
        auto rodar = t.rodar("sh -c 'echo frente=$$; exec sleep 1001'", pasta);
        saida = co_await std::move(rodar);
        fim = true;
      }(t, raiz_, emCurso, terminou),
      "comando em primeiro plano");
  const base::Regex pid(R"((job|shell|frente)=(\d+))");
  std::vector<int> pids;
  ASSERT_TRUE(teste::esperarAte([&] {
    std::string tela;
    for (const auto& l : t.emulador().ultimasLinhas(50)) tela += l + "\n";
    pids.clear();
    for (const auto& m : pid.todas(tela)) pids.push_back(std::stoi(m.grupo(2)->texto));
    return pids.size() == 3;
  }));
  for (int p : pids) ASSERT_TRUE(teste::processoVivo(p)) << p;

  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id())));

  EXPECT_EQ(zerezi::Terminais::instance().existente(c.id()), nullptr);
  for (int p : pids) EXPECT_TRUE(teste::esperarAte([&] { return !teste::processoVivo(p); }, 3000ms)) << p;
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  ASSERT_TRUE(emCurso);
  EXPECT_TRUE(emCurso->terminalCaiu);
}

TEST_F(RenomearEApagarTest, TombstonesFollowTheSyncFlagAndTheGivenRemoteId) {
  auto local = gravarConversa("Só aqui", 1000);
  local.sincroniza = false;
  base::rodar(db->upsertConversation(local));
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(local.id())));
  EXPECT_TRUE(store->conversasApagadas().empty());

  auto c = gravarConversa("Sincroniza", 1000);
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id(), {.remoteTombstone = "srv-x"})));
  auto lapides = store->conversasApagadas();
  EXPECT_TRUE(lapides.contains("c:" + c.id()));
  EXPECT_TRUE(lapides.contains("r:srv-x"));
}

TEST_F(RenomearEApagarTest, DeletingOnTheServerWhileSignedOutDeletesNothing) {
  auto c = gravarRemota("Uma", "srv-1", 2);
  EXPECT_FALSE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id(), {.noServidor = true})));
  EXPECT_TRUE(ler(c.id()));
  EXPECT_EQ(nucleo(*estado).erro, "Não apaguei: conecte a conta para confirmar a exclusão em todos os aparelhos.");
  EXPECT_TRUE(store->conversasApagadas().empty());
}

TEST_F(RenomearEApagarTest, DeletingOnTheServerRereadsTheRevisionAfterAConflict) {
  entrarNaConta();
  auto c = gravarRemota("Uma", "srv-1", 5);
  servico.responder("DELETE", "/zu/conversations/srv-1", emSequencia({conflito(), responde(200, json::object())}));
  servico.responder("GET", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 9}}));

  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id(), {.noServidor = true})));

  EXPECT_EQ(resumo(), (std::vector<std::string>{"DELETE /zu/conversations/srv-1 @5", "GET /zu/conversations/srv-1",
                                                "DELETE /zu/conversations/srv-1 @9"}));
  EXPECT_FALSE(ler(c.id()));
  EXPECT_TRUE(store->conversasApagadas().contains("r:srv-1"));
}

TEST_F(RenomearEApagarTest, AServerCopyFoundByTheLinkIsDeletedWithoutARevision) {
  entrarNaConta();
  auto c = gravarConversa("Uma", 1000);
  c.revision = 4;
  base::rodar(db->upsertConversation(c));
  servico.responder("GET", "/zu/link", responde(200, {{"conversation_id", "srv-vinculada"}}));
  servico.responder("DELETE", "/zu/conversations/srv-vinculada", responde(200, json::object()));
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id(), {.noServidor = true})));
  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/link", "DELETE /zu/conversations/srv-vinculada"}));
  EXPECT_EQ(servico.pedidos()[0].consulta, "client_id=" + c.id());

  // No copy on the account: only the local one goes.
  auto d = gravarConversa("Duas", 1000);
  servico.responder("GET", "/zu/link", responde(404, {{"error", {{"message", "não há"}}}}));
  servico.esquecerPedidos();
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(d.id(), {.noServidor = true})));
  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/link"}));
  EXPECT_FALSE(ler(d.id()));
}

TEST_F(RenomearEApagarTest, RefusalsOfTheServiceKeepTheConversationAndSayWhy) {
  entrarNaConta();
  struct Caso {
    RespostaDoServico resposta;
    std::string erro;
  };
  const Caso casos[] = {
      {conflito(), "A conversa estava mudando em outro aparelho e ainda não foi apagada. Tente apagar de novo em instantes."},
      {responde(500, {{"error", {{"message", "Banco fora do ar"}}}}), "Não apaguei: a conta não confirmou a exclusão. "},
  };
  int n = 0;
  for (const auto& caso : casos) {
    auto c = gravarRemota("Uma", "srv-" + std::to_string(++n), 5);
    const std::string caminho = "/zu/conversations/" + *c.remoteId;
    servico.responder("DELETE", caminho, caso.resposta);
    servico.responder("GET", caminho, responde(200, {{"id", *c.remoteId}, {"revision", 9}}));
    nucleo(*estado).erro.reset();
    EXPECT_FALSE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id(), {.noServidor = true})));
    EXPECT_TRUE(ler(c.id()));
    ASSERT_TRUE(nucleo(*estado).erro);
    EXPECT_EQ(nucleo(*estado).erro->rfind(caso.erro, 0), 0u) << *nucleo(*estado).erro;
    EXPECT_TRUE(store->conversasApagadas().empty());
  }
}

TEST_F(RenomearEApagarTest, AConflictAnsweredByAMissingCopyCountsAsDeleted) {
  entrarNaConta();
  auto c = gravarRemota("Uma", "srv-1", 5);
  servico.responder("DELETE", "/zu/conversations/srv-1",
                    emSequencia({conflito("revisao 6"), responde(404, {{"error", {{"message", "sumiu"}}}})}));
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).deleteConversation(c.id(), {.noServidor = true})));
  EXPECT_EQ(resumo(), (std::vector<std::string>{"DELETE /zu/conversations/srv-1 @5",
                                                "DELETE /zu/conversations/srv-1 @6"}));
  EXPECT_FALSE(ler(c.id()));
}

} // namespace
