// The device's session and heartbeat, its unread count and usage reports,
// against the fake service on a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "llm/transportes/registry.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/eventos/relogio_falso.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class AparelhoTest : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    eventosDaConta(*estado).relogioDaConta = relogio;
    entrarNaConta();
    zerezi::ZuAccount a;
    a.id = "u1";
    a.email = "ana@x.com";
    sincronizacaoDaConta(*estado).conta = a;
    servico.responder("POST", "/zu/sessoes", fakes::RespostaDoServico{200, "{}"});
    zerezi::InteligenciaProjeto::instance().mapasEmMemoria.clear();
  }
  void TearDown() override {
    zerezi::InteligenciaProjeto::instance().mapasEmMemoria.clear();
    ComServico::TearDown();
  }

  std::vector<json> sessoesEnviadas() const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho == "/zu/sessoes") r.push_back(json::parse(p.corpo));
    return r;
  }
  std::size_t pedidosEm(const std::string& caminho) const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho == caminho;
    return n;
  }
  void registrar() { base::rodar(aparelhoDaConta(*estado).registrarAparelho()); }

  std::shared_ptr<teste::RelogioFalso> relogio = std::make_shared<teste::RelogioFalso>();
};

TEST_F(AparelhoTest, TheSessionNamesThisDeviceAndItsRecentLanguagesOnlyWhenThereAreSome) {
  registrar();
  // A project mapped a moment ago brings its languages.
  zerezi::MapaDoProjeto mapa;
  mapa.linguagens = {{"cpp", 5}, {"python", 2}};
  zerezi::InteligenciaProjeto::instance().mapasEmMemoria["/projeto"] = {
      zerezi::InteligenciaProjeto::Relogio::now(), std::make_shared<const zerezi::MapaDoProjeto>(std::move(mapa))};
  registrar();

  const auto enviadas = sessoesEnviadas();
  ASSERT_EQ(enviadas.size(), 2u);
  const std::string id = store->idAparelho();
  ASSERT_EQ(id.size(), 64u);
  for (const auto& corpo : enviadas) {
    EXPECT_EQ(corpo["aparelho_id"], id);
    EXPECT_EQ(corpo["nome"], g_get_host_name());
    EXPECT_EQ(corpo["plataforma"], "linux");
    EXPECT_EQ(corpo["versao"], zerezi::registry::versaoDoApp());
  }
  EXPECT_FALSE(enviadas[0].contains("linguagens"));
  EXPECT_EQ(enviadas[1]["linguagens"], (json{{"cpp", 5}, {"python", 2}}));
  EXPECT_EQ(servico.pedidos().back().cabecalho("Authorization"), "Bearer chave-1");
}

TEST_F(AparelhoTest, WithoutALoadedAccountNothingIsSentAndNoHeartbeatStarts) {
  sincronizacaoDaConta(*estado).conta.reset();
  registrar();
  relogio->avancar(5min);
  EXPECT_TRUE(sessoesEnviadas().empty());
  EXPECT_FALSE(aparelhoDaConta(*estado).batimentoLigado());
  EXPECT_TRUE(relogio->esperas().empty());
}

TEST_F(AparelhoTest, TheHeartbeatBeatsEvery45SecondsAndOutlivesASignOut) {
  registrar();
  ASSERT_TRUE(aparelhoDaConta(*estado).batimentoLigado());
  EXPECT_EQ(relogio->esperas(), std::vector<std::chrono::milliseconds>{45s});

  // A second registration does not start a second heartbeat.
  registrar();
  EXPECT_EQ(relogio->esperas().size(), 1u);

  relogio->avancar(44s);
  EXPECT_EQ(sessoesEnviadas().size(), 2u);
  relogio->avancar(1s);
  ASSERT_TRUE(teste::esperarAte([&] { return sessoesEnviadas().size() == 3; }));
  relogio->avancar(45s);
  ASSERT_TRUE(teste::esperarAte([&] { return sessoesEnviadas().size() == 4; }));

  sincronizacaoDaConta(*estado).conta.reset();
  relogio->avancar(90s);
  teste::girar(50ms);
  EXPECT_EQ(sessoesEnviadas().size(), 4u);
  EXPECT_TRUE(aparelhoDaConta(*estado).batimentoLigado());

  aparelhoDaConta(*estado)._pararBatimento();
  EXPECT_TRUE(relogio->esperas().empty());
}

TEST_F(AparelhoTest, ARefusedSessionIsLoggedAndNotRaised) {
  servico.responder("POST", "/zu/sessoes", fakes::RespostaDoServico{500, R"({"error":"fora"})"});
  EXPECT_NO_THROW(registrar());
  EXPECT_EQ(sessoesEnviadas().size(), 1u);
  EXPECT_TRUE(aparelhoDaConta(*estado).batimentoLigado());
}

TEST_F(AparelhoTest, UnreadCountFollowsTheInboxAndKeepsItsValueOnFailure) {
  struct Caso {
    unsigned status;
    const char* corpo;
    std::int64_t naoLidas;
  } casos[] = {
      {200, R"({"nao_lidas":3})", 3},
      {500, R"({"error":"fora"})", 3},
      {200, R"({"nao_lidas":"muitas"})", 0},
      {200, R"({"nao_lidas":7})", 7},
      {200, R"({"itens":[]})", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.corpo);
    servico.responder("GET", "/zu/inbox", fakes::RespostaDoServico{c.status, c.corpo});
    base::rodar(aparelhoDaConta(*estado).atualizarNaoLidas());
    EXPECT_EQ(sincronizacaoDaConta(*estado).naoLidas, c.naoLidas);
  }
  EXPECT_EQ(pedidosEm("/zu/inbox"), 5u);

  sincronizacaoDaConta(*estado).naoLidas = 9;
  provedoresEMotores(*estado).providers.clear();
  base::rodar(aparelhoDaConta(*estado).atualizarNaoLidas());
  EXPECT_EQ(sincronizacaoDaConta(*estado).naoLidas, 0);
  EXPECT_EQ(pedidosEm("/zu/inbox"), 5u);
}

TEST_F(AparelhoTest, LocalAiUsageIsReportedOnlyWhenTheSettingIsOn) {
  servico.responder("POST", "/zu/uso-modo", fakes::RespostaDoServico{200, "{}"});
  base::rodar(aparelhoDaConta(*estado).contarUsoDaIaLocal(10, 20));
  EXPECT_EQ(pedidosEm("/zu/uso-modo"), 0u);

  base::rodar(store->setContarUsoIaLocal(true));
  base::rodar(aparelhoDaConta(*estado).contarUsoDaIaLocal(10, 20));
  ASSERT_EQ(pedidosEm("/zu/uso-modo"), 1u);
  EXPECT_EQ(json::parse(servico.pedidos().back().corpo)["entrada"], 10);

  sincronizacaoDaConta(*estado).conta.reset();
  base::rodar(aparelhoDaConta(*estado).contarUsoDaIaLocal(1, 1));
  EXPECT_EQ(pedidosEm("/zu/uso-modo"), 1u);
}

TEST_F(AparelhoTest, AStoredDeviceIdIsReturnedTrimmed) {
  base::rodar(store->setIdAparelho("  abc123  "));
  EXPECT_EQ(base::rodar(aparelhoDaConta(*estado).garantirIdAparelho()), "abc123");
}

TEST(LinkDoAviso, TheFirstSyncedConversationNamedInTheLinkGetsItsServerId) {
  auto conversa = [](const char* id, std::optional<std::string> remoto) {
    zerezi::Conversation c(id, "ana@x.com", "p", "m", "t", 1, 1);
    c.remoteId = std::move(remoto);
    return c;
  };
  const std::vector<zerezi::Conversation> lista = {conversa("sem-copia", std::nullopt), conversa("vazia", ""),
                                                   conversa("c1", "srv-1"), conversa("c2", "srv-2")};
  struct Caso {
    const char* link;
    const char* esperado;
  } casos[] = {
      {"zerezi://conversa/c1", "zerezi://conversa/srv-1"},
      {"zerezi://conversa/c2/c1", "zerezi://conversa/c2/srv-1"},
      {"zerezi://conversa/sem-copia", "zerezi://conversa/sem-copia"},
      {"zerezi://conversa/vazia", "zerezi://conversa/vazia"},
      {"zerezi://c1/c1", "zerezi://srv-1/c1"},
      {"zerezi://conversa-c1", "zerezi://conversa-c1"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::linkDoAvisoParaAConta(lista, c.link), c.esperado) << c.link;
}

} // namespace
