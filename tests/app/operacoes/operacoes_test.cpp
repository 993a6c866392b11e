#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::AppState;
using zerezi::Conversation;
using zerezi::Message;

Message mensagem(const std::string& conversa, const std::string& id, const std::string& texto, std::int64_t quando) {
  return Message(id, conversa, "user", {zerezi::ContentPart::text(texto)}, quando, quando);
}

class OperacoesTest : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    base::rodar(zerezi::Projetos::instance().fechar());
    zerezi::Projetos::instance().recentes.clear();
    ouvinte = nucleo(*estado).adicionarOuvinte([this] { ++avisos; });
  }
  void TearDown() override {
    nucleo(*estado).removerOuvinte(ouvinte);
    ComServico::TearDown();
  }

  std::optional<Conversation> ler(const std::string& id) { return base::rodar(db->getConversation(id)); }

  int avisos = 0;
  base::Ouvivel::Id ouvinte = 0;
};

// ---- new conversation ----

TEST_F(OperacoesTest, NewConversationReusesTheEmptyOneUnlessAskedNotTo) {
  auto a = base::rodar(operacoesDaBiblioteca(*estado).newConversation());
  auto b = base::rodar(operacoesDaBiblioteca(*estado).newConversation());
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(a.title, "Nova conversa");
  EXPECT_TRUE(a.sincroniza);
  EXPECT_EQ(a.syncState, "local");
  EXPECT_EQ(store->activeConversationId(), a.id());
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), a.id());

  auto c = base::rodar(operacoesDaBiblioteca(*estado).newConversation({.reaproveitarVazia = false}));
  EXPECT_NE(c.id(), a.id());
  EXPECT_TRUE(ler(c.id()));
}

TEST_F(OperacoesTest, AnEmptyConversationOfAnotherAccountIsNotReused) {
  Conversation alheia(zerezi::NucleoDoEstado::newId(), "outra@exemplo.com", "", "", "Nova conversa", 5000, 5000);
  base::rodar(db->upsertConversation(alheia));
  auto c = base::rodar(operacoesDaBiblioteca(*estado).newConversation());
  EXPECT_NE(c.id(), alheia.id());
  EXPECT_EQ(ler(alheia.id())->conta, "outra@exemplo.com");
}

TEST_F(OperacoesTest, ANewConversationInAProjectGoesToCodeModeAndZuDefaultIsSpentOnce) {
  auto c = base::rodar(operacoesDaBiblioteca(*estado).newConversation({.projeto = std::string("site")}));
  auto guardada = ler(c.id());
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->projeto, "site");
  EXPECT_TRUE(guardada->codigo);
  EXPECT_FALSE(guardada->zu);
  EXPECT_TRUE(nucleo(*estado).current->codigo);

  base::rodar(store->setDefaultZu(true));
  auto z = base::rodar(operacoesDaBiblioteca(*estado).newConversation({.reaproveitarVazia = false}));
  EXPECT_TRUE(ler(z.id())->zu);
  EXPECT_FALSE(ler(z.id())->codigo);
  EXPECT_FALSE(store->defaultZu());
}

TEST_F(OperacoesTest, ReusingAnEmptyConversationMovesItToTheActiveEngine) {
  auto a = base::rodar(operacoesDaBiblioteca(*estado).newConversation());
  zerezi::ProviderProfile p("outro");
  p.model = "modelo-novo";
  provedoresEMotores(*estado).providers.push_back(p);
  base::rodar(store->setActiveProvider("outro"));
  auto b = base::rodar(operacoesDaBiblioteca(*estado).newConversation());
  EXPECT_EQ(b.id(), a.id());
  auto guardada = ler(a.id());
  EXPECT_EQ(guardada->providerId, "outro");
  EXPECT_EQ(guardada->model, "modelo-novo");
  EXPECT_EQ(guardada->title, "Nova conversa");
  EXPECT_EQ(guardada->updatedAt, a.updatedAt);
}

// ---- open ----

TEST_F(OperacoesTest, OpenLoadsMessagesStoresTheActiveIdAndNotifies) {
  auto c = gravarConversa("Uma", 1000);
  base::rodar(db->upsertMessage(mensagem(c.id(), "m1", "oi", 1000)));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), c.id());
  ASSERT_EQ(nucleo(*estado).messages.size(), 1u);
  EXPECT_EQ(store->activeConversationId(), c.id());
  EXPECT_EQ(avisos, 1);
}

TEST_F(OperacoesTest, AnUnknownIdLeavesNothingOpenAndKeepsTheStoredActiveConversation) {
  auto c = gravarConversa("Uma", 1000);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  avisos = 0;
  base::rodar(operacoesDaBiblioteca(*estado).openConversation("nao-existe"));
  EXPECT_FALSE(nucleo(*estado).current);
  EXPECT_TRUE(nucleo(*estado).messages.empty());
  EXPECT_EQ(store->activeConversationId(), c.id());
  EXPECT_EQ(avisos, 0);
}

TEST_F(OperacoesTest, OpeningAChildConversationOpensItsParent) {
  auto pai = gravarConversa("Pai", 1000);
  auto filha = gravarConversa("Filha", 2000);
  filha.conversaPaiId = pai.id();
  base::rodar(db->upsertConversation(filha));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(filha.id()));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), pai.id());
}

TEST_F(OperacoesTest, AConversationOfAnotherAccountDoesNotOpen) {
  Conversation alheia(zerezi::NucleoDoEstado::newId(), "outra@exemplo.com", "", "", "Alheia", 1000, 1000);
  base::rodar(db->upsertConversation(alheia));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(alheia.id()));
  EXPECT_FALSE(nucleo(*estado).current);
}

TEST_F(OperacoesTest, AnOpenOvertakenByANewerOneChangesNothing) {
  auto lenta = gravarConversa("Lenta", 1000);
  auto nova = gravarConversa("Nova", 2000);
  int feitas = 0;
  auto abrir = [&](std::string id) -> base::Tarefa<void> {
    co_await operacoesDaBiblioteca(*estado).openConversation(id);
    ++feitas;
  };
  base::disparar(abrir(lenta.id()), "abrir lenta");
  base::disparar(abrir(nova.id()), "abrir nova");
  ASSERT_TRUE(teste::esperarAte([&] { return feitas == 2; }));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), nova.id());
  EXPECT_EQ(store->activeConversationId(), nova.id());
  EXPECT_EQ(avisos, 1); // the overtaken open notified nobody
}

TEST_F(OperacoesTest, ABlankChatStartedDuringAnOpenWins) {
  auto c = gravarConversa("Uma", 1000);
  bool aberta = false;
  auto abrir = [&]() -> base::Tarefa<void> {
    co_await operacoesDaBiblioteca(*estado).openConversation(c.id());
    aberta = true;
  };
  base::disparar(abrir(), "abrir");
  base::rodar(operacoesDaBiblioteca(*estado).novoChat());
  ASSERT_TRUE(teste::esperarAte([&] { return aberta; }));
  EXPECT_FALSE(nucleo(*estado).current);
  EXPECT_FALSE(store->activeConversationId());
  EXPECT_EQ(avisos, 2); // the blank chat's own two; the stale open added none
}

TEST_F(OperacoesTest, OpeningWithoutNotifyGivesWayWhenTheOpenConversationChanged) {
  auto a = gravarConversa("A", 1000);
  auto b = gravarConversa("B", 2000);
  bool feita = false;
  auto abrir = [&]() -> base::Tarefa<void> {
    auto abertura =
        operacoesDaBiblioteca(*estado).openConversation(a.id(), {.notify = false, .persistirComoAtiva = false});
    co_await std::move(abertura);
    feita = true;
  };
  base::disparar(abrir(), "abrir sem avisar");
  nucleo(*estado).current = b; // another open landed while this one waited
  ASSERT_TRUE(teste::esperarAte([&] { return feita; }));
  EXPECT_EQ(nucleo(*estado).current->id(), b.id());
}

// ---- blank chat ----

TEST_F(OperacoesTest, BlankChatClearsTheOpenConversationAndItsMcpChoice) {
  auto c = gravarConversa("Uma", 1000);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  base::rodar(store->setMcpsPorConversa({{"", {"fs"}}, {c.id(), {"git"}}}));
  modosDaConversa(*estado).mcpsEscolhidos = {"", c.id()};
  base::rodar(store->setDefaultZu(true));
  base::rodar(operacoesDaBiblioteca(*estado).novoChat());
  EXPECT_FALSE(nucleo(*estado).current);
  EXPECT_FALSE(store->activeConversationId());
  EXPECT_FALSE(store->defaultZu());
  EXPECT_FALSE(store->mcpsPorConversa().contains(""));
  EXPECT_TRUE(store->mcpsPorConversa().contains(c.id()));
  EXPECT_FALSE(modosDaConversa(*estado).mcpsEscolhidos.contains(""));
}

TEST_F(OperacoesTest, ANewConversationTakesOverTheBlankChatsMcpChoice) {
  base::rodar(store->setMcpsPorConversa({{"", {"fs", "git"}}}));
  auto c = base::rodar(operacoesDaBiblioteca(*estado).newConversation());
  auto mapa = store->mcpsPorConversa();
  EXPECT_FALSE(mapa.contains(""));
  EXPECT_EQ(mapa[c.id()], (std::vector<std::string>{"fs", "git"}));
}

// ---- pin and archive ----

TEST_F(OperacoesTest, PinFlipsOnTheDatabaseAndKeepsTheUpdateTime) {
  auto c = gravarConversa("Uma", 1234);
  base::rodar(operacoesDaBiblioteca(*estado).togglePin(c.id()));
  auto fixada = ler(c.id());
  EXPECT_TRUE(fixada->pinned);
  EXPECT_EQ(fixada->updatedAt, 1234);
  base::rodar(operacoesDaBiblioteca(*estado).togglePin(c.id()));
  EXPECT_FALSE(ler(c.id())->pinned);
  base::rodar(operacoesDaBiblioteca(*estado).togglePin("nao-existe"));
  EXPECT_FALSE(ler("nao-existe"));
}

TEST_F(OperacoesTest, ArchiveRecordsTheStateOnlyForTheListAccount) {
  auto c = gravarConversa("Uma", 1000);
  base::rodar(operacoesDaBiblioteca(*estado).definirConversaArquivada(c.id(), true));
  EXPECT_TRUE(store->conversasArquivadas().contains(c.id()));
  EXPECT_EQ(*ler(c.id()), c); // the conversation itself is untouched
  base::rodar(operacoesDaBiblioteca(*estado).definirConversaArquivada(c.id(), false));
  EXPECT_FALSE(store->conversasArquivadas().contains(c.id()));

  Conversation alheia(zerezi::NucleoDoEstado::newId(), "outra@exemplo.com", "", "", "Alheia", 1000, 1000);
  base::rodar(db->upsertConversation(alheia));
  base::rodar(operacoesDaBiblioteca(*estado).definirConversaArquivada(alheia.id(), true));
  EXPECT_FALSE(store->conversasArquivadas().contains(alheia.id()));
}

// ---- settings of the open conversation ----

TEST_F(OperacoesTest, UpdateCurrentNormalisesWebModeAndNeverLeavesZuMode) {
  struct Caso {
    std::string modo;
    std::string guardado;
    bool web;
  };
  const Caso casos[] = {{"on", "on", true}, {"off", "off", false}, {"qualquer", "auto", true}, {"auto", "auto", true}};
  auto c = gravarConversa("Uma", 1000);
  c.zu = true;
  base::rodar(db->upsertConversation(c));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  for (const auto& caso : casos) {
    base::rodar(operacoesDaBiblioteca(*estado).updateCurrent({.zu = false, .webMode = caso.modo}));
    auto g = ler(c.id());
    EXPECT_EQ(g->webMode, caso.guardado) << caso.modo;
    EXPECT_EQ(g->web, caso.web) << caso.modo;
    EXPECT_TRUE(g->zu) << caso.modo;
  }
}

TEST_F(OperacoesTest, AnEngineChangePushesTheModelToTheAccountCopy) {
  entrarNaConta();
  auto c = gravarRemota("Uma", "srv-1", 4);
  servico.responder("PATCH", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 5}}));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  base::rodar(operacoesDaBiblioteca(*estado).updateCurrent({.model = std::string("modelo-b")}));
  ASSERT_TRUE(teste::esperarAte([&] { return ler(c.id())->revision == 5; }));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(json::parse(servico.pedidos()[0].corpo), json({{"model", "modelo-b"}}));
  EXPECT_EQ(servico.pedidos()[0].cabecalho("If-Match"), "4");
  EXPECT_EQ(nucleo(*estado).current->revision, 5);

  // The same model again is no engine change.
  servico.esquecerPedidos();
  base::rodar(operacoesDaBiblioteca(*estado).updateCurrent(
      {.model = std::string("modelo-b"), .thinking = std::string("alto")}));
  teste::girar(50ms);
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_EQ(ler(c.id())->thinking, "alto");
}

// ---- reload after another window wrote ----

TEST_F(OperacoesTest, ReloadPicksUpWhatAnotherWindowWroteAndOnlyThen) {
  auto c = gravarConversa("Uma", 1000);
  base::rodar(db->upsertMessage(mensagem(c.id(), "m1", "oi", 1000)));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  avisos = 0;

  base::rodar(operacoesDaBiblioteca(*estado).recarregarConversaExterna(c.id()));
  EXPECT_EQ(avisos, 0);

  base::rodar(db->upsertMessage(mensagem(c.id(), "m2", "tudo bem?", 1001)));
  base::rodar(operacoesDaBiblioteca(*estado).recarregarConversaExterna(c.id()));
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(nucleo(*estado).messages.size(), 2u);

  // A changed status of the same message counts too.
  auto m2 = mensagem(c.id(), "m2", "tudo bem?", 1001);
  m2.status = "failed";
  base::rodar(db->upsertMessage(m2));
  base::rodar(operacoesDaBiblioteca(*estado).recarregarConversaExterna(c.id()));
  EXPECT_EQ(avisos, 2);
  EXPECT_EQ(nucleo(*estado).messages.back().status, "failed");
}

TEST_F(OperacoesTest, ReloadLeavesABusyOrClosedConversationAlone) {
  auto c = gravarConversa("Uma", 1000);
  auto outra = gravarConversa("Outra", 900);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  base::rodar(db->upsertMessage(mensagem(c.id(), "m1", "oi", 1000)));
  avisos = 0;

  auto sessao = std::make_unique<zerezi::SessaoDeConversa>();
  sessao->gerando = true;
  motorDeTurnos(*estado).sessoes[c.id()] = std::move(sessao);
  base::rodar(operacoesDaBiblioteca(*estado).recarregarConversaExterna(c.id()));
  EXPECT_TRUE(nucleo(*estado).messages.empty());
  motorDeTurnos(*estado).sessoes.clear();

  base::rodar(operacoesDaBiblioteca(*estado).recarregarConversaExterna(outra.id()));
  EXPECT_EQ(nucleo(*estado).current->id(), c.id());
  EXPECT_EQ(avisos, 0);
}

// ---- open by link ----

TEST_F(OperacoesTest, ALinkOpensALocalConversationByLocalOrRemoteId) {
  auto c = gravarRemota("Uma", "srv-7", 1);
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).abrirConversaPorLink(c.id())));
  base::rodar(operacoesDaBiblioteca(*estado).novoChat());
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).abrirConversaPorLink("srv-7")));
  EXPECT_EQ(nucleo(*estado).current->id(), c.id());
  EXPECT_FALSE(base::rodar(operacoesDaBiblioteca(*estado).abrirConversaPorLink("desconhecida"))); // signed out
}

TEST_F(OperacoesTest, ALinkToAServerConversationFetchesAndStoresIt) {
  entrarNaConta();
  servico.responder("GET", "/zu/conversations/srv-9",
                    responde(200, {{"id", "srv-9"},
                               {"title", "Do outro aparelho"},
                               {"revision", 3},
                               {"created_at", 100},
                               {"updated_at", 200},
                               {"messages", json::array({{{"id", "a"}, {"role", "user"}, {"content", "olá"}},
                                                         {{"id", "b"}, {"role", "assistant"}, {"content", "oi!"}}})}}));
  EXPECT_TRUE(base::rodar(operacoesDaBiblioteca(*estado).abrirConversaPorLink("srv-9")));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->remoteId, "srv-9");
  EXPECT_EQ(nucleo(*estado).current->title, "Do outro aparelho");
  EXPECT_EQ(nucleo(*estado).current->revision, 3);
  EXPECT_EQ(nucleo(*estado).current->updatedAt, 200000);
  ASSERT_EQ(nucleo(*estado).messages.size(), 2u);
  EXPECT_EQ(nucleo(*estado).messages[0].id(), "srv-9:a");
  EXPECT_EQ(nucleo(*estado).messages[1].text(), "oi!");
}

TEST_F(OperacoesTest, ALinkToADeletedOrFailingConversationAnswersFalse) {
  entrarNaConta();
  base::rodar(sincronizacaoDaConta(*estado)._guardarLapides("", "srv-morta"));
  EXPECT_FALSE(base::rodar(operacoesDaBiblioteca(*estado).abrirConversaPorLink("srv-morta")));
  EXPECT_TRUE(servico.pedidos().empty());

  // Deleted here under its client id: the fetched copy is refused.
  base::rodar(sincronizacaoDaConta(*estado)._guardarLapides("local-1", ""));
  servico.responder("GET", "/zu/conversations/srv-2", responde(200, {{"id", "srv-2"}, {"client_id", "local-1"}}));
  EXPECT_FALSE(base::rodar(operacoesDaBiblioteca(*estado).abrirConversaPorLink("srv-2")));
  EXPECT_FALSE(base::rodar(db->byRemoteId("srv-2")));

  servico.responder("GET", "/zu/conversations/srv-3", responde(500, {{"error", {{"message", "caiu"}}}}));
  EXPECT_FALSE(base::rodar(operacoesDaBiblioteca(*estado).abrirConversaPorLink("srv-3")));
  auto linhas = eventos("deep_link_conversa_falhou");
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["nivel"], "aviso");
  EXPECT_EQ(linhas[0]["dados"]["conversa"], "srv-3");
  EXPECT_FALSE(linhas[0]["dados"]["erro"].get<std::string>().empty());
}

// ---- sharing ----

TEST_F(OperacoesTest, SharingNeedsAnOpenUploadedConversationAndAnAccount) {
  auto falha = [&]() -> std::string {
    try {
      base::rodar(operacoesDaBiblioteca(*estado).compartilharConversa());
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(falha(), "Abra uma conversa primeiro.");
  auto local = gravarConversa("Local", 1000);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(local.id()));
  EXPECT_EQ(falha(), "Entre na sua conta para compartilhar uma conversa.");
  entrarNaConta();
  servico.responder("GET", "/zu/link", responde(404, {{"error", {{"message", "sem vínculo"}}}}));
  EXPECT_EQ(falha(), "Esta conversa ainda não subiu para a sua conta.");

  auto remota = gravarRemota("Remota", "srv-5", 2);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(remota.id()));
  servico.responder("POST", "/zu/conversations/srv-5/share", responde(200, {{"url", "https://x/s/1"}}));
  auto r = base::rodar(operacoesDaBiblioteca(*estado).compartilharConversa());
  EXPECT_EQ(r["url"], "https://x/s/1");
  EXPECT_EQ(json::parse(servico.pedidos().back().corpo), json({{"aberto", true}}));

  servico.responder("DELETE", "/zu/conversations/srv-5/share", responde(200, json::object()));
  base::rodar(operacoesDaBiblioteca(*estado).descompartilharConversa());
  EXPECT_EQ(servico.pedidos().back().metodo, "DELETE");
}

// ---- small helpers ----

TEST_F(OperacoesTest, InstantAfterMessagesStaysAfterStampsFromTheFuture) {
  const std::int64_t agora = zerezi::NucleoDoEstado::nowMs();
  const std::int64_t futuro = agora + 3600000;
  std::vector<Message> ms = {mensagem("c", "1", "a", 10), mensagem("c", "2", "b", futuro)};
  EXPECT_EQ(zerezi::OperacoesDaBiblioteca::_instanteDepoisDe(ms), futuro + 1);
  EXPECT_GE(zerezi::OperacoesDaBiblioteca::_instanteDepoisDe({mensagem("c", "1", "a", 10)}), agora);
  EXPECT_GE(zerezi::OperacoesDaBiblioteca::_instanteDepoisDe({}), agora);
}

TEST_F(OperacoesTest, SharedChatSettingsJoinPinnedAndChosenServersSorted) {
  auto c = gravarConversa("Uma", 1000);
  c.webMode = "off";
  c.thinking = "alto";
  base::rodar(store->setMcpsCravados({{c.id(), {"zeta", "alfa"}}}));
  base::rodar(store->setMcpsPorConversa({{c.id(), {"beta", "alfa"}}}));
  EXPECT_EQ(operacoesDaBiblioteca(*estado).ajustesDaConversa(c),
            json({{"mcps", {"alfa", "beta", "zeta"}}, {"web", "off"}, {"thinking", "alto"}}));
  EXPECT_FALSE(operacoesDaBiblioteca(*estado).ehCompartilhada(std::nullopt));
}

} // namespace
