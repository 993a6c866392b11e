// The shared-queue engine against the fake account service: which
// conversations get a shared queue, how the queue read and the content key
// decide it, the poll's heartbeats and idle limit, lost leases, the service's
// event, and a clear in the middle of a preparation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "sync/chaves_da_fila.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/eventos/relogio_falso.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string kPar = "pair-0123456789abcdef0123456789abcdef";
const std::string kSegredo = "segredo-do-pareamento-com-32-caracteres";
const std::string kAparelho = "aparelho-a";

fakes::RespostaDoServico comJson(unsigned status, const json& corpo) {
  return fakes::RespostaDoServico{status, corpo.dump()};
}

json snapshotDe(const std::string& executor, json itens = json::array()) {
  return {{"revision", 3},     {"protocol", 1},   {"conversation_id", "r1"}, {"pairing_id", kPar},
          {"executor_id", executor}, {"paused", false}, {"items", std::move(itens)}};
}

class FilasCompartilhadas : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    eventosDaConta(*estado).relogioDaConta = relogioDaConta;
    zerezi::ProviderProfile conta("conta-zerezi");
    conta.name = "Zerezi";
    conta.baseUrl = servico.endereco();
    conta.ziVidu = true;
    provedoresEMotores(*estado).providers.push_back(conta);
    base::rodar(store->writeKey(conta.id(), "chave-1"));
    zerezi::ZuAccount a;
    a.id = "u1";
    sincronizacaoDaConta(*estado).conta = a;
    base::rodar(store->setIdAparelho(kAparelho));
    base::rodar(store->salvarCanalDaFila(kPar, kSegredo, 1'900'000'000));
    // The binding step also runs the key synchronisation: no keys to trade here.
    servico.responder("POST", "/zu/prompt-queue-devices", comJson(200, json::object()));
    servico.responder("GET", "/zu/prompt-queue-devices", comJson(200, {{"devices", json::array()}}));
    servico.responder("GET", "/zu/prompt-queue-keys", comJson(200, {{"keys", json::array()}}));
  }

  // A syncing conversation with a server copy "r1" and a known binding.
  zerezi::Conversation conversaCompartilhavel() {
    auto c = gravarConversa("Fila", 1000);
    c.remoteId = "r1";
    base::rodar(db->upsertConversation(c));
    vincular(c.id(), {{"pairing_id", kPar}, {"has_items", true}, {"has_work", false}, {"paused", false}});
    return c;
  }
  void vincular(const std::string& id, const json& vinculo) {
    servico.responder("GET", "/zu/prompt-queue-bindings/r1", comJson(200, vinculo));
    filas().estadoFilas.vinculos[id] = vinculo;
  }

  zerezi::FilasDoEstado& filas() { return filasDoEstado(*estado); }

  void preparar(const zerezi::Conversation& c, zerezi::OpcoesDoPreparo opcoes = {}) {
    base::rodar(filas().prepararFilaCompartilhada(c, opcoes));
  }
  std::size_t pedidos(const std::string& metodo, const std::string& caminho) const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == metodo && p.caminho == caminho;
    return n;
  }
  std::vector<json> corposDe(const std::string& acao) const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho == "/zu/prompt-queues/r1") {
        auto corpo = json::parse(p.corpo, nullptr, false);
        if (corpo.value("action", "") == acao) r.push_back(std::move(corpo));
      }
    return r;
  }
  std::int64_t agoraMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(relogioDaConta->agora().time_since_epoch()).count();
  }
  // A record put straight into the engine's map, for the poll's own rules.
  // Without a snapshot to answer, every request fails.
  std::shared_ptr<zerezi::FilaRemota> registrar(const std::string& id, std::optional<json> snapshot = std::nullopt) {
    zerezi::FilaRemota::Enviar enviar = [snapshot](std::optional<json>) -> base::Tarefa<json> {
      if (!snapshot) throw std::runtime_error("sem rede");
      co_return *snapshot;
    };
    zerezi::FilaRemota::Salvar salvar = [](json) -> base::Tarefa<void> { co_return; };
    auto r = std::make_shared<zerezi::FilaRemota>(kAparelho, std::move(enviar), std::move(salvar));
    filas().estadoFilas.remotas[id] = r;
    return r;
  }
  // A conversation that answers, held open by the fake model.
  zerezi::Conversation respondendo() {
    auto c = gravarConversa("Resposta", 1000);
    c.sincroniza = false;
    base::rodar(db->upsertConversation(c));
    provedor.responder("POST", "/v1/chat/completions", resposta({"parte"}, false));
    base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "Pergunta"));
    EXPECT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).conversaGerando(c.id()); }));
    return c;
  }

  // Whether the engine stopped the answer; one it left going is stopped here.
  void conferirParada(const std::string& id, bool parou, const char* nome) {
    auto gerando = [&] { return motorDeTurnos(*estado).conversaGerando(id); };
    if (parou) {
      EXPECT_TRUE(teste::esperarAte([&] { return !gerando(); })) << nome;
      return;
    }
    teste::girar(100ms);
    EXPECT_TRUE(gerando()) << nome;
    motorDeTurnos(*estado).stopEm(id);
    ASSERT_TRUE(teste::esperarAte([&] { return !gerando(); }));
  }

  fakes::ServicoDeConta servico;
  std::shared_ptr<teste::RelogioFalso> relogioDaConta = std::make_shared<teste::RelogioFalso>();
};

TEST_F(FilasCompartilhadas, OnlyASyncingConversationOfASignedInAccountGetsASharedQueue) {
  base::rodar(store->salvarConteudoDaFila(kPar, "chave-de-conteudo"));
  servico.responder("GET", "/zu/prompt-queues/r1", comJson(200, snapshotDe("outro")));
  struct Caso {
    const char* nome;
    bool sincroniza;
    bool comConta;
    bool comProvedor;
    bool fila;
  } casos[] = {
      {"a conversation that does not sync", false, true, true, false},
      {"signed out", true, false, true, false},
      {"no account-service provider", true, true, false, false},
      {"a syncing conversation of the account", true, true, true, true},
  };
  auto compartilhavel = conversaCompartilhavel();
  const json vinculo = filas().estadoFilas.vinculos.at(compartilhavel.id());
  for (const auto& caso : casos) {
    filas().estadoFilas.limpar();
    filas().estadoFilas.vinculos[compartilhavel.id()] = vinculo;
    auto c = compartilhavel;
    c.sincroniza = caso.sincroniza;
    const auto conta = sincronizacaoDaConta(*estado).conta;
    auto& provedores = provedoresEMotores(*estado).providers;
    const auto guardados = provedores;
    if (!caso.comConta) sincronizacaoDaConta(*estado).conta.reset();
    if (!caso.comProvedor) std::erase_if(provedores, [](const auto& p) { return p.ziVidu; });
    servico.esquecerPedidos();

    preparar(c);
    sincronizacaoDaConta(*estado).conta = conta;
    provedores = guardados;
    EXPECT_EQ(filas().filaCompartilhadaDe(c.id()) != nullptr, caso.fila) << caso.nome;
    if (!caso.fila) {
      EXPECT_TRUE(servico.pedidos().empty()) << caso.nome;
    }
  }
}

TEST_F(FilasCompartilhadas, TheQueueReadDecidesTheRecordAndAStoredStateIsTheFallback) {
  base::rodar(store->salvarConteudoDaFila(kPar, "chave-de-conteudo"));
  auto c = conversaCompartilhavel();

  // A 404 without stored state moves on, and with no channel left there is no queue.
  servico.responder("GET", "/zu/prompt-queues/r1", comJson(404, {{"error", {{"message", "sem fila"}}}}));
  preparar(c);
  EXPECT_EQ(filas().filaCompartilhadaDe(c.id()), nullptr);
  EXPECT_FALSE(filas().estadoFilas.filasObrigatorias.count(c.id()));
  EXPECT_EQ(pedidos("GET", "/zu/prompt-queues/r1"), 1u);
  EXPECT_TRUE(filas().estadoFilas.preparando.empty());
  EXPECT_TRUE(filas().estadoFilas.preparos.empty());

  // The first answer wins: its snapshot member becomes the record's, the channel the queue's.
  servico.responder("GET", "/zu/prompt-queues/r1", comJson(200, {{"snapshot", snapshotDe("outro")}}));
  preparar(c);
  auto r = filas().filaCompartilhadaDe(c.id());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->snapshot, snapshotDe("outro"));
  EXPECT_EQ(r->aparelhoId, kAparelho);
  EXPECT_EQ(filas().estadoFilas.canaisDaFila.at(c.id()).segredo, kSegredo);
  EXPECT_EQ(filas().estadoFilas.conteudos.at(kPar), "chave-de-conteudo");
  EXPECT_EQ(filas().estadoFilas.ultimaConsulta.at(c.id()), agoraMs());
  for (const auto& p : servico.pedidos()) {
    if (p.caminho == "/zu/prompt-queues/r1") {
      EXPECT_EQ(p.consulta, "device=" + kAparelho);
    }
  }

  // With stored state a 404 is a failure: the stored snapshot is used and
  // the prompts must go through the shared queue.
  filas().estadoFilas.limpar();
  json guardado = snapshotDe("outro", json::array({{{"id", "m1"}, {"state", "queued"}, {"version", 1},
                                                   {"payload", {{"nonce", "n"}, {"ciphertext", "c"}}}}}));
  base::rodar(store->salvarFilaPrompts(c.id(), json{{"snapshot", guardado}, {"outbox", json::array()}}.dump()));
  servico.responder("GET", "/zu/prompt-queues/r1", comJson(404, {{"error", {{"message", "sem fila"}}}}));
  preparar(c);
  r = filas().filaCompartilhadaDe(c.id());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->snapshot, guardado);
  EXPECT_TRUE(filas().estadoFilas.filasObrigatorias.count(c.id()));
  EXPECT_TRUE(filas().estadoFilas.itensRemotos.at(c.id()).count("m1"));

  // A stored state that does not decode only makes the prompts wait.
  filas().estadoFilas.limpar();
  servico.esquecerPedidos();
  base::rodar(store->salvarFilaPrompts(c.id(), "{quebrado"));
  preparar(c);
  EXPECT_EQ(filas().filaCompartilhadaDe(c.id()), nullptr);
  EXPECT_TRUE(filas().estadoFilas.filasObrigatorias.count(c.id()));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(FilasCompartilhadas, ASnapshotOfAnotherFormLeavesNoRecord) {
  base::rodar(store->salvarConteudoDaFila(kPar, "chave-de-conteudo"));
  auto c = conversaCompartilhavel();
  struct Caso {
    const char* nome;
    const char* chave;
    json valor;
  } casos[] = {
      {"protocol 2", "protocol", 2},
      {"no protocol", "protocol", nullptr},
      {"a conversation id that is no text", "conversation_id", 42},
      {"another pairing", "pairing_id", "pair-ffffffffffffffffffffffffffffffff"},
  };
  for (const auto& caso : casos) {
    filas().estadoFilas.limpar();
    filas().estadoFilas.vinculos[c.id()] = {{"pairing_id", kPar}};
    json s = snapshotDe("outro");
    if (caso.valor.is_null()) {
      s.erase(caso.chave);
    } else {
      s[caso.chave] = caso.valor;
    }
    servico.responder("GET", "/zu/prompt-queues/r1", comJson(200, s));
    preparar(c);
    EXPECT_EQ(filas().filaCompartilhadaDe(c.id()), nullptr) << caso.nome;
    EXPECT_TRUE(filas().estadoFilas.conteudos.empty()) << caso.nome;
  }
}

TEST_F(FilasCompartilhadas, OnlyTheExecutorOfAQueueThatNeverHeldItemsCreatesTheContentKey) {
  auto c = conversaCompartilhavel();
  struct Caso {
    const char* nome;
    std::string executor;
    bool temItens;
    bool fila;
  } casos[] = {
      {"another device's queue", "outro", false, false},
      {"this device's queue that held items", kAparelho, true, false},
      {"this device's new queue", kAparelho, false, true},
  };
  for (const auto& caso : casos) {
    filas().estadoFilas.limpar();
    vincular(c.id(), {{"pairing_id", kPar}, {"has_items", caso.temItens}, {"has_work", false}, {"paused", false}});
    servico.responder("GET", "/zu/prompt-queues/r1", comJson(200, snapshotDe(caso.executor)));
    servico.esquecerPedidos();
    preparar(c);
    EXPECT_EQ(filas().filaCompartilhadaDe(c.id()) != nullptr, caso.fila) << caso.nome;
    const auto chave = base::rodar(store->lerConteudoDaFila(kPar));
    EXPECT_EQ(chave.has_value(), caso.fila) << caso.nome;
    if (caso.fila) {
      EXPECT_EQ(filas().estadoFilas.conteudos.at(kPar), *chave);
    }
  }
}

TEST_F(FilasCompartilhadas, AClearDuringAPreparationLeavesNothingBehind) {
  base::rodar(store->salvarConteudoDaFila(kPar, "chave-de-conteudo"));
  auto c = conversaCompartilhavel();
  auto lenta = comJson(200, snapshotDe("outro"));
  lenta.atraso = 300ms;
  servico.responder("GET", "/zu/prompt-queues/r1", lenta);

  base::EscopoDeTarefas tarefas;
  bool primeira = false, segunda = false;
  auto correr = [&](bool& fim) -> base::Tarefa<void> {
    auto p = filas().prepararFilaCompartilhada(c, {.atualizar = true});
    co_await std::move(p);
    fim = true;
  };
  tarefas.disparar(correr(primeira), "primeira");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos("GET", "/zu/prompt-queues/r1") == 1; }));
  tarefas.disparar(correr(segunda), "segunda, que espera a primeira");
  EXPECT_TRUE(filas().estadoFilas.preparando.count(c.id()));

  filas().estadoFilas.limpar();
  ASSERT_TRUE(teste::esperarAte([&] { return primeira && segunda; }));
  teste::girar(50ms);
  const auto& ef = filas().estadoFilas;
  EXPECT_TRUE(ef.remotas.empty());
  EXPECT_TRUE(ef.canaisDaFila.empty());
  EXPECT_TRUE(ef.conteudos.empty());
  EXPECT_TRUE(ef.preparando.empty());
  EXPECT_TRUE(ef.preparos.empty());
  EXPECT_TRUE(ef.ultimaConsulta.empty());
  EXPECT_TRUE(ef.filasObrigatorias.empty());
  EXPECT_TRUE(store->filaPromptsSalva(c.id()).empty());
  EXPECT_EQ(pedidos("GET", "/zu/prompt-queues/r1"), 1u) << "the waiting one does not start again";
}

TEST_F(FilasCompartilhadas, AnAnswerStopsOnlyWhenItsLeaseWentAMinuteWithoutAGoodHeartbeat) {
  struct Caso {
    const char* nome;
    std::chrono::milliseconds desde;
    bool para;
  } casos[] = {
      {"claimed 70 s ago, every heartbeat failed", 70s, true},
      {"last good heartbeat 30 s ago", 30s, false},
  };
  for (const auto& caso : casos) {
    auto c = respondendo();
    auto r = registrar(c.id());
    r->leases["i1"] = "lease-1";
    filas().estadoFilas.ultimoPulso["i1"] = agoraMs() - caso.desde.count();

    filas()._vigiarLeasesDaFila();
    conferirParada(c.id(), caso.para, caso.nome);
    filas().estadoFilas.limpar();
  }
}

TEST_F(FilasCompartilhadas, AtMostTwoIdleQueuesArePolledPerCycleEachOnceAMinute) {
  const std::vector<std::string> ids{"c1", "c2", "c3", "c4"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    registrar(ids[i]);
    filas().estadoFilas.ultimaConsulta[ids[i]] = agoraMs() - 120'000 + static_cast<std::int64_t>(i);
  }
  auto consultadas = [&] {
    std::vector<std::string> r;
    for (const auto& id : ids)
      if (filas().estadoFilas.ultimaConsulta[id] == agoraMs()) r.push_back(id);
    return r;
  };
  auto ciclo = [&] {
    base::rodar(filas()._consultarFilasCompartilhadas());
    return consultadas();
  };

  EXPECT_EQ(ciclo(), (std::vector<std::string>{"c1", "c2"})) << "the oldest two";
  relogioDaConta->avancar(3s);
  EXPECT_EQ(ciclo(), (std::vector<std::string>{"c3", "c4"}));
  relogioDaConta->avancar(3s);
  EXPECT_TRUE(ciclo().empty()) << "each at most once a minute";

  // A woken queue is active: polled at once, beside the idle limit.
  filas().estadoFilas.acordadas.insert("c1");
  EXPECT_EQ(ciclo(), (std::vector<std::string>{"c1"}));
  EXPECT_FALSE(filas().estadoFilas.acordadas.count("c1"));
  relogioDaConta->avancar(60s);
  EXPECT_EQ(ciclo().size(), 2u);
}

TEST_F(FilasCompartilhadas, EveryLeasedItemGetsItsHeartbeatAtTheFirstPollAfter12Seconds) {
  base::rodar(store->salvarConteudoDaFila(kPar, "chave-de-conteudo"));
  auto c = conversaCompartilhavel();
  json rodando = json::array();
  for (const char* id : {"i1", "i2", "i3"})
    rodando.push_back({{"id", id}, {"state", "running"}, {"version", 1}, {"payload", {{"nonce", "n"}}}});
  const json s = snapshotDe("outro", rodando);
  servico.responder("GET", "/zu/prompt-queues/r1", comJson(200, s));
  servico.responder("POST", "/zu/prompt-queues/r1", comJson(200, {{"snapshot", s}}));
  preparar(c);
  auto r = filas().filaCompartilhadaDe(c.id());
  ASSERT_NE(r, nullptr);
  for (const char* id : {"i1", "i2", "i3"}) {
    r->leases[id] = std::string("lease-") + id;
    filas().estadoFilas.ultimoPulso[id] = agoraMs();
  }

  // The 3-s ticks poll the queue meanwhile; none is due before 12 s.
  relogioDaConta->avancar(11s);
  base::rodar(filas()._consultarFilasCompartilhadas());
  EXPECT_TRUE(corposDe("heartbeat").empty());

  relogioDaConta->avancar(1s);
  base::rodar(filas()._consultarFilasCompartilhadas());
  ASSERT_TRUE(teste::esperarAte([&] { return corposDe("heartbeat").size() >= 3 && !filas().estadoFilas.consultando; }));
  teste::girar(50ms);
  const auto pulsos = corposDe("heartbeat");
  ASSERT_EQ(pulsos.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(pulsos[i]["lease"], "lease-i" + std::to_string(i + 1));
  for (const char* id : {"i1", "i2", "i3"}) EXPECT_EQ(filas().estadoFilas.ultimoPulso.at(id), agoraMs());
}

TEST_F(FilasCompartilhadas, TheEventWakesOnlyAConversationOfThisAccountAndAlwaysBringsDiscovery) {
  auto minha = gravarConversa("Minha", 1000);
  minha.remoteId = "r-minha";
  base::rodar(db->upsertConversation(minha));
  auto alheia = gravarConversa("Alheia", 1000);
  alheia.conta = "outra@conta";
  alheia.remoteId = "r-alheia";
  base::rodar(db->upsertConversation(alheia));
  for (const auto* c : {&minha, &alheia}) {
    registrar(c->id());
    filas().estadoFilas.ultimaConsulta[c->id()] = agoraMs() - 1000;
  }
  servico.responder("GET", "/zu/prompt-queues", comJson(200, {{"conversations", json::array()}}));

  struct Caso {
    const char* nome;
    const zerezi::Conversation* conversa;
    bool consultada;
  } casos[] = {{"another local account", &alheia, false}, {"this account", &minha, true}};
  for (const auto& caso : casos) {
    const auto antes = filas().estadoFilas.ultimaConsulta.at(caso.conversa->id());
    filas().estadoFilas.ultimaDescoberta = agoraMs();
    servico.esquecerPedidos();
    base::rodar(filas()._filaMudouPeloEvento(*caso.conversa->remoteId));
    EXPECT_EQ(filas().estadoFilas.ultimaConsulta.at(caso.conversa->id()) != antes, caso.consultada) << caso.nome;
    EXPECT_TRUE(teste::esperarAte([&] { return pedidos("GET", "/zu/prompt-queues") == 1; })) << caso.nome;
    EXPECT_TRUE(teste::esperarAte([&] { return !filas().estadoFilas.descobrindo; }));
    relogioDaConta->avancar(1s);
  }
}

TEST_F(FilasCompartilhadas, PromptsMustGoThroughTheSharedQueueUnlessItIsKnownIdleOnlineAndNotCoding) {
  auto c = gravarConversa("Fila", 1000);
  struct Caso {
    const char* nome;
    bool comFila;
    bool online;
    bool codigo;
    json vinculo;
    bool obrigatoria;
  } casos[] = {
      {"an empty online queue", true, true, false, json::object(), false},
      {"an empty online queue in coding mode", true, true, true, json::object(), true},
      {"an empty queue offline", true, false, false, json::object(), true},
      {"a binding without work", false, false, false, {{"has_work", false}, {"paused", false}}, false},
      {"a binding with work", false, false, false, {{"has_work", true}, {"paused", false}}, true},
      {"a paused binding", false, false, false, {{"has_work", false}, {"paused", true}}, true},
      {"a binding that does not say", false, false, false, {{"has_work", false}}, true},
  };
  for (const auto& caso : casos) {
    filas().estadoFilas.limpar();
    std::optional<std::shared_ptr<zerezi::FilaRemota>> remota;
    if (caso.comFila) {
      remota = registrar(c.id());
      (*remota)->online = caso.online;
    }
    c.codigo = caso.codigo;
    filas()._atualizarObrigatoriedadeDaFila(c, remota, caso.vinculo);
    EXPECT_EQ(filas().estadoFilas.filasObrigatorias.count(c.id()) == 1, caso.obrigatoria) << caso.nome;
  }
}

TEST_F(FilasCompartilhadas, StartingPollsAtOnceThenEvery3SecondsUntilTheStateIsCleared) {
  registrar("c1");
  filas().estadoFilas.ultimaConsulta["c1"] = agoraMs() - 120'000;
  filas().iniciarFilasCompartilhadas();
  ASSERT_TRUE(teste::esperarAte([&] { return filas().estadoFilas.ultimaConsulta["c1"] == agoraMs(); }));
  filas().iniciarFilasCompartilhadas();
  EXPECT_EQ(filas().estadoFilas.temporizadores().emAndamento(), 1u) << "one timer";

  // Each tick watches the leases before it polls.
  auto c = respondendo();
  auto r = registrar(c.id());
  r->leases["i1"] = "lease-1";
  filas().estadoFilas.ultimoPulso["i1"] = agoraMs() - 61'000;
  EXPECT_TRUE(teste::esperarAte([&] { return !motorDeTurnos(*estado).conversaGerando(c.id()); }, 4500ms));

  filas().estadoFilas.limpar();
  EXPECT_FALSE(filas().estadoFilas.temporizadorLigado);
  EXPECT_EQ(filas().estadoFilas.temporizadores().emAndamento(), 0u);
}

TEST_F(FilasCompartilhadas, APollStopsTheAnswerOfAnInterruptedOrEndedItemAndDropsTheEndedLease) {
  auto item = [](const char* id, const char* estado, bool interromper = false) {
    return json{{"id", id}, {"state", estado}, {"version", 1}, {"payload", json::object()}, {"interrupt", interromper}};
  };
  struct Caso {
    const char* nome;
    json itens;
    std::vector<std::string> leases;
    bool para;
    std::vector<std::string> ficam;
  } casos[] = {
      {"the service asks to interrupt", json::array({item("i1", "running", true)}), {"i1"}, true, {"i1"}},
      {"the item ended elsewhere", json::array({item("i1", "completed")}), {"i1"}, true, {}},
      {"the item is gone", json::array(), {"i1"}, true, {}},
      {"another leased item still runs", json::array({item("i1", "completed"), item("i2", "running")}),
       {"i1", "i2"}, false, {"i2"}},
  };
  for (const auto& caso : casos) {
    auto c = respondendo();
    auto r = registrar(c.id(), snapshotDe(kAparelho, caso.itens));
    for (const auto& l : caso.leases) {
      r->leases[l] = "lease-" + l;
      filas().estadoFilas.ultimoPulso[l] = agoraMs();
    }
    base::rodar(filas()._consultarFilasCompartilhadas());
    conferirParada(c.id(), caso.para, caso.nome);
    std::vector<std::string> ficaram;
    for (const auto& [l, _] : r->leases) ficaram.push_back(l);
    EXPECT_EQ(ficaram, caso.ficam) << caso.nome;
    for (const auto& l : caso.leases)
      EXPECT_EQ(filas().estadoFilas.ultimoPulso.count(l), std::count(caso.ficam.begin(), caso.ficam.end(), l))
          << caso.nome;
    filas().estadoFilas.limpar();
  }
}

} // namespace
