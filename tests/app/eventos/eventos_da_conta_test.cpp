// The live event stream of the account against the fake service, on a fake
// clock: what each event does, the cursor, reconnects and the refusal brake.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/push_zerezi.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/ciclo_da_janela.hpp"
#include "base/fluxo.hpp"
#include "core/filas/estado_filas_prompts.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/freio_de_recusa.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/app/eventos/relogio_falso.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using zerezi::ProviderProfile;
using zerezi::ZiVidu;

constexpr const char* kCaminhoDosEventos = "/zu/conversations/events";

struct Puxada {
  std::string id;
  std::int64_t revisao;
  bool operator==(const Puxada&) const = default;
};

class EventosTest : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    eventosDaConta(*estado).relogioDaConta = relogio;
    entrarNaConta();
    contaCarregada("u1");
    eventosDaConta(*estado)._puxarPeloFluxo = [this](const ProviderProfile*, ZiVidu, std::string id,
                                                     std::int64_t revisao) {
      return anotarPuxada(this, std::move(id), revisao);
    };
    eventosDaConta(*estado)._filaPeloFluxo = [this](std::string id) { return anotarFila(this, std::move(id)); };
    ouvinte_ = nucleo(*estado).adicionarOuvinte([this] { ++avisos; });
  }
  void TearDown() override {
    nucleo(*estado).removerOuvinte(ouvinte_);
    eventosDaConta(*estado).desligarEventos();
    ComServico::TearDown();
  }

  static base::Tarefa<void> anotarPuxada(EventosTest* t, std::string id, std::int64_t revisao) {
    if (id == "quebra") throw std::runtime_error("a busca falhou");
    t->puxadas.push_back({std::move(id), revisao});
    co_return;
  }
  static base::Tarefa<void> anotarFila(EventosTest* t, std::string id) {
    t->filas.push_back(std::move(id));
    co_return;
  }

  void contaCarregada(const std::string& id) {
    zerezi::ZuAccount a;
    a.id = id;
    a.email = id + "@x.com";
    sincronizacaoDaConta(*estado).conta = a;
  }

  std::vector<const fakes::PedidoAoServico*> pedidosDosEventos() const {
    std::vector<const fakes::PedidoAoServico*> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == kCaminhoDosEventos) r.push_back(&p);
    return r;
  }
  std::size_t tentativas() const { return pedidosDosEventos().size(); }
  std::string cursorPedido(std::size_t i) const { return pedidosDosEventos().at(i)->consulta; }

  // Connects and waits until the fake has the stream open.
  void ligar() {
    const int antes = servico.conexoesDoFluxo();
    base::rodar(eventosDaConta(*estado).ligarEventos());
    ASSERT_TRUE(teste::esperarAte([&] { return servico.conexoesDoFluxo() == antes + 1; }));
  }
  // Sends one event and waits until its handling has notified the views.
  void empurrar(const std::string& nome, const nlohmann::json& dados) {
    const int antes = avisos;
    servico.empurrarEvento(nome, dados.dump());
    ASSERT_TRUE(teste::esperarAte([&] { return avisos > antes; })) << nome << " " << dados.dump();
  }
  void aguardarReligacao() {
    ASSERT_TRUE(teste::esperarAte([&] { return eventosDaConta(*estado).religacaoDosEventosPendente(); }));
  }

  std::shared_ptr<teste::RelogioFalso> relogio = std::make_shared<teste::RelogioFalso>();
  std::vector<Puxada> puxadas;
  std::vector<std::string> filas;
  int avisos = 0;

private:
  base::Ouvivel::Id ouvinte_ = 0;
};

TEST_F(EventosTest, OneStreamForCallsInARowAndWhileConnecting) {
  servico.abrirFluxoDeEventos();
  // A call made while the first one reads the key returns at once.
  bool dentro = false;
  cofre->aoLer = [&] {
    if (dentro) return;
    dentro = true;
    EXPECT_TRUE(eventosDaConta(*estado).ligandoEventos());
    base::disparar(eventosDaConta(*estado).ligarEventos(), "segunda ligação");
  };
  base::disparar(eventosDaConta(*estado).ligarEventos(), "primeira ligação");
  base::disparar(eventosDaConta(*estado).ligarEventos(), "terceira ligação");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 1; }));
  base::rodar(eventosDaConta(*estado).ligarEventos());
  teste::girar(100ms);

  EXPECT_EQ(servico.conexoesDoFluxo(), 1);
  EXPECT_TRUE(eventosDaConta(*estado).eventosAbertos());
  EXPECT_FALSE(eventosDaConta(*estado).ligandoEventos());
  EXPECT_FALSE(eventosDaConta(*estado).eventosConectados);
  ASSERT_EQ(tentativas(), 1u);
  EXPECT_EQ(cursorPedido(0), "cursor=0");
  EXPECT_EQ(pedidosDosEventos()[0]->cabecalho("Authorization"), "Bearer chave-1");
}

TEST_F(EventosTest, NoStreamWithoutAccountProviderKeyOrRealTime) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
  } casos[] = {
      {"tempo_real desligado", [&] { base::rodar(store->setTempoReal(false)); }},
      {"chave vazia", [&] { cofre->segredos.clear(); }},
      {"sem provedor da conta", [&] { provedoresEMotores(*estado).providers.clear(); }},
  };
  const auto provedores = provedoresEMotores(*estado).providers;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    provedoresEMotores(*estado).providers = provedores;
    base::rodar(store->setTempoReal(true));
    base::rodar(store->writeKey("conta-zerezi", "chave-1"));
    c.preparar();
    base::rodar(eventosDaConta(*estado).ligarEventos());
    teste::girar(50ms);
    EXPECT_FALSE(eventosDaConta(*estado).eventosAbertos());
    EXPECT_TRUE(relogio->esperas().empty());
  }
  EXPECT_EQ(tentativas(), 0u);
}

TEST_F(EventosTest, EachEventMovesTheCursorAndHandsOnItsChange) {
  servico.abrirFluxoDeEventos();
  ligar();
  struct Passo {
    const char* nome;
    nlohmann::json dados;
    std::int64_t cursor;
    std::optional<Puxada> puxada;
  } passos[] = {
      {"ready", {{"cursor", 80}}, 80, std::nullopt},
      {"ready", {{"cursor", 120}}, 120, std::nullopt},
      {"ready", {{"cursor", 50}}, 120, std::nullopt},
      {"ready", nlohmann::json::object(), 120, std::nullopt},
      {"conversation.updated", {{"id", "c1"}, {"revision", 0}}, 120, Puxada{"c1", 0}},
      {"conversation.updated", {{"id", "c2"}}, 120, Puxada{"c2", 0}},
      // The service's revision wins, also below the cursor.
      {"conversation.updated", {{"id", "c3"}, {"revision", 7}}, 7, Puxada{"c3", 7}},
      {"algo.novo", {{"id", "c4"}, {"revision", 99}}, 7, std::nullopt},
  };
  for (const auto& p : passos) {
    SCOPED_TRACE(std::string(p.nome) + " " + p.dados.dump());
    const auto antes = puxadas.size();
    empurrar(p.nome, p.dados);
    EXPECT_EQ(eventosDaConta(*estado).cursorDosEventos, p.cursor);
    ASSERT_EQ(puxadas.size(), antes + (p.puxada ? 1 : 0));
    if (p.puxada) {
      EXPECT_EQ(puxadas.back(), *p.puxada);
    }
  }
  EXPECT_TRUE(eventosDaConta(*estado).eventosConectados);
}

TEST_F(EventosTest, ADeletedConversationLeavesATombstone) {
  auto local = gravarRemota("apagada lá", "srv-9", 3);
  servico.abrirFluxoDeEventos();
  ligar();
  empurrar("conversation.deleted", {{"id", "srv-9"}, {"deleted_at", 1'700'000'100}});
  EXPECT_FALSE(base::rodar(db->getConversation(local.id())));
  EXPECT_TRUE(sincronizacaoDaConta(*estado)._idRemotoFoiApagado("srv-9"));
}

TEST_F(EventosTest, AFailedHandlingKeepsTheStreamOpen) {
  std::vector<std::string> falhas;
  base::definirRelatorDeFalhas(
      [&](std::string_view, std::string_view erro, std::exception_ptr) { falhas.emplace_back(erro); });
  servico.abrirFluxoDeEventos();
  ligar();
  servico.empurrarEvento("conversation.updated", R"({"id":"quebra","revision":2})");
  empurrar("conversation.updated", {{"id", "depois"}, {"revision", 3}});
  base::definirRelatorDeFalhas({});

  ASSERT_EQ(falhas.size(), 1u);
  EXPECT_NE(falhas[0].find("a busca falhou"), std::string::npos);
  EXPECT_EQ(puxadas, (std::vector<Puxada>{{"depois", 3}}));
  EXPECT_EQ(servico.fluxosAbertos(), 1);
  EXPECT_TRUE(relogio->esperas().empty());
}

TEST_F(EventosTest, QueueEventsOnlyForTheQueuesAndAccountOfTheConnection) {
  servico.abrirFluxoDeEventos();
  ligar();
  empurrar("prompt_queue.updated", {{"id", "f1"}});
  EXPECT_EQ(filas, std::vector<std::string>{"f1"});

  // The queues were cleared: events of this connection are stale.
  filasDoEstado(*estado).estadoFilas.limpar();
  servico.empurrarEvento("prompt_queue.updated", R"({"id":"f2"})");
  empurrar("conversation.updated", {{"id", "marca"}});
  EXPECT_EQ(filas, std::vector<std::string>{"f1"});

  // Signed out and in as someone else while a stream of the first account was open.
  eventosDaConta(*estado).desligarEventos();
  ligar();
  contaCarregada("u2");
  servico.empurrarEvento("prompt_queue.updated", R"({"id":"f3"})");
  empurrar("conversation.updated", {{"id", "marca"}});
  EXPECT_EQ(filas, std::vector<std::string>{"f1"});
}

// The account's push notices come on the stream: shown for the account of
// the connection, and for no other one that signed in meanwhile.
TEST_F(EventosTest, APushNoticeOnTheStreamIsShownForTheAccountOfTheConnectionOnly) {
  auto& push = zerezi::PushZerezi::instance();
  push._reiniciar();
  std::string contaDoPush = "u1";
  push.contaAtual = [&] { return contaDoPush; };
  push.abrirSessao();
  std::vector<zerezi::AvisoDoServico> mostrados;
  push.mostrarRecebido = [&](zerezi::AvisoDoServico a) -> base::Tarefa<void> {
    mostrados.push_back(std::move(a));
    co_return;
  };
  const nlohmann::json aviso = {{"tipo", "tarefa"}, {"titulo", "Tarefa longa concluída"}, {"texto", "Pagamentos"},
                                {"link", "zerezi://tarefas?aba=longa"}, {"chave", "m1#3#concluida"},
                                {"aparelho_id", "outro-aparelho"}};
  servico.abrirFluxoDeEventos();
  ligar();
  servico.empurrarEvento("push", aviso.dump());
  ASSERT_TRUE(teste::esperarAte([&] { return !mostrados.empty(); }));
  EXPECT_EQ(mostrados[0].texto, "Pagamentos");
  EXPECT_EQ(mostrados[0].link, "zerezi://tarefas?aba=longa");

  // Another account signed in while the first one's stream was open.
  contaCarregada("u2");
  contaDoPush = "u2";
  servico.empurrarEvento("push", aviso.dump());
  empurrar("conversation.updated", {{"id", "marca"}});
  teste::esvaziar();
  EXPECT_EQ(mostrados.size(), 1u);
  push.mostrarRecebido = nullptr;
  push.contaAtual = nullptr;
  push._reiniciar();
}

TEST_F(EventosTest, AnEndedStreamReconnectsOnceAfterFiveSecondsFromItsCursor) {
  servico.abrirFluxoDeEventos();
  ligar();
  empurrar("ready", {{"cursor", 120}});
  ASSERT_TRUE(eventosDaConta(*estado).eventosConectados);

  servico.fecharFluxoDeEventos();
  aguardarReligacao();
  EXPECT_FALSE(eventosDaConta(*estado).eventosAbertos());
  EXPECT_FALSE(eventosDaConta(*estado).eventosConectados);
  EXPECT_EQ(relogio->esperas(), std::vector<milliseconds>{5000ms});

  relogio->avancar(4999ms);
  EXPECT_EQ(servico.conexoesDoFluxo(), 1);
  relogio->avancar(1ms);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 1 && servico.conexoesDoFluxo() == 2; }));
  relogio->avancar(60s);
  teste::girar(50ms);
  EXPECT_EQ(servico.conexoesDoFluxo(), 2);
  EXPECT_EQ(cursorPedido(1), "cursor=120");
}

TEST_F(EventosTest, TheCursorStartsOverForAnotherAccountOrWhenForgotten) {
  struct Caso {
    const char* nome;
    std::function<void()> trocar;
    const char* cursor;
  } casos[] = {
      {"mesma chave", [] {}, "cursor=120"},
      {"outra chave", [&] { base::rodar(store->writeKey("conta-zerezi", "chave-2")); }, "cursor=0"},
      {"esquecido", [&] { eventosDaConta(*estado)._esquecerCursorDosEventos(); }, "cursor=0"},
  };
  servico.abrirFluxoDeEventos();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    base::rodar(store->writeKey("conta-zerezi", "chave-1"));
    eventosDaConta(*estado)._esquecerCursorDosEventos();
    ligar();
    empurrar("ready", {{"cursor", 120}});
    eventosDaConta(*estado).desligarEventos();
    c.trocar();
    ligar();
    EXPECT_EQ(cursorPedido(tentativas() - 1), c.cursor);
    eventosDaConta(*estado).desligarEventos();
  }
}

TEST_F(EventosTest, RefusalsWaitTenMinutesThenAnHourThenStopUntilTheBrakeIsReset) {
  servico.responder("GET", kCaminhoDosEventos,
                    fakes::RespostaDoServico{401, R"({"error":{"message":"chave recusada"}})"});
  base::rodar(eventosDaConta(*estado).ligarEventos());
  // Each refusal: a retry in 5 s that the brake holds until its release plus 1 s.
  for (const auto espera : {596s, 3596s}) {
    aguardarReligacao();
    EXPECT_EQ(relogio->esperas(), std::vector<milliseconds>{5000ms});
    const auto antes = tentativas();
    relogio->avancar(5s);
    EXPECT_EQ(tentativas(), antes);
    EXPECT_EQ(relogio->esperas(), std::vector<milliseconds>{espera});
    relogio->avancar(espera - 1ms);
    EXPECT_EQ(tentativas(), antes);
    relogio->avancar(1ms);
    ASSERT_TRUE(teste::esperarAte([&] { return tentativas() == antes + 1; }));
  }
  // The third refusal: nothing more is scheduled.
  aguardarReligacao();
  relogio->avancar(5s);
  EXPECT_TRUE(relogio->esperas().empty());
  relogio->avancar(24h);
  base::rodar(eventosDaConta(*estado).ligarEventos());
  teste::girar(50ms);
  EXPECT_EQ(tentativas(), 3u);

  // An account load resets the brake.
  servico.abrirFluxoDeEventos();
  eventosDaConta(*estado).freioDosEventos._zerar();
  ligar();
  EXPECT_EQ(tentativas(), 4u);
}

TEST_F(EventosTest, ServerErrorsRetryEveryFiveSecondsWithoutTheBrake) {
  servico.responder("GET", kCaminhoDosEventos, fakes::RespostaDoServico{503, R"({"error":"fora"})"});
  base::rodar(eventosDaConta(*estado).ligarEventos());
  for (std::size_t n = 1; n <= 4; ++n) {
    ASSERT_TRUE(teste::esperarAte([&] { return tentativas() == n; }));
    aguardarReligacao();
    EXPECT_EQ(relogio->esperas(), std::vector<milliseconds>{5000ms});
    relogio->avancar(5s);
  }
  EXPECT_EQ(eventosDaConta(*estado).freioDosEventos.recusas(), 0);
}

TEST_F(EventosTest, StoppingDropsThePendingReconnect) {
  servico.abrirFluxoDeEventos();
  ligar();
  servico.fecharFluxoDeEventos();
  aguardarReligacao();
  eventosDaConta(*estado).desligarEventos();
  EXPECT_FALSE(eventosDaConta(*estado).religacaoDosEventosPendente());
  relogio->avancar(1h);
  teste::girar(50ms);
  EXPECT_EQ(servico.conexoesDoFluxo(), 1);
}

TEST_F(EventosTest, AStopWhileTheKeyIsReadOpensNoStream) {
  servico.abrirFluxoDeEventos();
  cofre->aoLer = [&] { eventosDaConta(*estado).desligarEventos(); };
  base::rodar(eventosDaConta(*estado).ligarEventos());
  teste::girar(100ms);
  EXPECT_FALSE(eventosDaConta(*estado).eventosAbertos());
  EXPECT_EQ(servico.conexoesDoFluxo(), 0);

  cofre->aoLer = nullptr;
  ligar();
  EXPECT_TRUE(eventosDaConta(*estado).eventosAbertos());
}

TEST(CicloDaJanela, FocusIsTheFrontAndMinimisingPutsTheWindowAway) {
  using zerezi::CicloDaJanela;
  using zerezi::EventoDaJanela;
  struct Caso {
    EventoDaJanela evento;
    std::optional<CicloDaJanela> ciclo;
  } casos[] = {
      {EventoDaJanela::focou, CicloDaJanela::retomada},   {EventoDaJanela::desfocou, CicloDaJanela::inativa},
      {EventoDaJanela::minimizou, CicloDaJanela::pausada}, {EventoDaJanela::maximizou, std::nullopt},
      {EventoDaJanela::restaurou, std::nullopt},           {EventoDaJanela::moveu, std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::cicloDoEvento(c.evento), c.ciclo) << static_cast<int>(c.evento);
}

TEST_F(EventosTest, TheWindowComingBackConnectsAndCountsAndGoingAwayDisconnects) {
  servico.abrirFluxoDeEventos();
  servico.responder("GET", "/zu/inbox", fakes::RespostaDoServico{200, R"({"nao_lidas":4})"});
  base::EscopoDeTarefas tarefas;

  zerezi::aoMudarCicloDaJanela(*estado, zerezi::CicloDaJanela::pausada, tarefas);
  EXPECT_FALSE(nucleo(*estado).emPrimeiroPlano);

  zerezi::aoMudarCicloDaJanela(*estado, zerezi::CicloDaJanela::retomada, tarefas);
  EXPECT_TRUE(nucleo(*estado).emPrimeiroPlano);
  ASSERT_TRUE(
      teste::esperarAte([&] { return servico.fluxosAbertos() == 1 && sincronizacaoDaConta(*estado).naoLidas == 4; }));

  zerezi::aoMudarCicloDaJanela(*estado, zerezi::CicloDaJanela::inativa, tarefas);
  EXPECT_FALSE(nucleo(*estado).emPrimeiroPlano);
  EXPECT_TRUE(eventosDaConta(*estado).eventosAbertos());

  zerezi::aoMudarCicloDaJanela(*estado, zerezi::CicloDaJanela::pausada, tarefas);
  EXPECT_FALSE(eventosDaConta(*estado).eventosAbertos());
  ASSERT_TRUE(teste::esperarAte([&] { return servico.fluxosAbertos() == 0; }));
  EXPECT_FALSE(eventosDaConta(*estado).religacaoDosEventosPendente());
}

} // namespace
