#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "core/filas/fila_remota.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

const std::string kHex(64, 'a');

// The account service as a script: each request takes the next answer
// (an answer holding "falha" fails instead); the requests and every stored
// state are kept for reading back.
struct ServicoRoteirizado {
  std::deque<json> respostas;
  std::vector<std::optional<json>> pedidos;
  std::vector<std::string> eventos;
  std::vector<json> gravados;
  // Each request waits this long, or for this signal, before its answer.
  std::chrono::milliseconds atraso{0};
  std::shared_ptr<base::Sinal> porta;
  bool falharGravacao = false;

  std::vector<json> operacoes(const std::string& acao) const {
    std::vector<json> lista;
    for (const auto& p : pedidos)
      if (p && p->value("action", "") == acao) lista.push_back(*p);
    return lista;
  }
};

base::Tarefa<json> responderRoteiro(ServicoRoteirizado* s, std::optional<json> operacao) {
  s->pedidos.push_back(operacao);
  const auto n = std::to_string(s->pedidos.size());
  s->eventos.push_back("inicio " + n);
  if (s->atraso > 0ms) co_await base::esperar(s->atraso);
  if (s->porta) {
    auto porta = s->porta;
    co_await porta->esperar();
  }
  s->eventos.push_back("fim " + n);
  if (s->respostas.empty()) throw std::runtime_error("sem resposta no roteiro");
  json r = std::move(s->respostas.front());
  s->respostas.pop_front();
  if (r.contains("falha")) throw std::runtime_error(r["falha"].get<std::string>());
  co_return r;
}

base::Tarefa<void> gravarRoteiro(ServicoRoteirizado* s, json estado) {
  if (s->falharGravacao) throw std::runtime_error("disco cheio");
  s->gravados.push_back(std::move(estado));
  co_return;
}

json item(const std::string& id, const std::string& estado, int versao = 1) {
  return {{"id", id}, {"state", estado}, {"version", versao}, {"payload", {{"nonce", "n"}, {"ciphertext", "c-" + id}}}};
}

json snap(std::int64_t revisao, std::vector<json> itens = {}, json extra = json::object()) {
  json s = {{"revision", revisao},
            {"protocol", 1},
            {"executor_id", "eu"},
            {"supported_requirements", {FilaRemota::kRequisitoDoPlano}},
            {"items", itens}};
  s.update(extra);
  return s;
}

json resposta(json snapshot, bool conflito = false) {
  json r = {{"snapshot", std::move(snapshot)}};
  if (conflito) r["conflict"] = true;
  return r;
}

std::vector<json> enfileirados(int n) {
  std::vector<json> lista;
  for (int i = 0; i < n; ++i) lista.push_back(item("q" + std::to_string(i), "queued"));
  return lista;
}

// The outcome of a task run in the background: "ok", a conflict's code or
// an error's text.
template <typename T>
base::Tarefa<void> anotarDesfecho(base::Tarefa<T> tarefa, std::string* desfecho) {
  try {
    co_await std::move(tarefa);
    *desfecho = "ok";
  } catch (const ConflitoNaFila& c) {
    *desfecho = "conflito " + c.codigo;
  } catch (const std::exception& e) {
    *desfecho = e.what();
  }
}

class FilaRemotaTest : public ::testing::Test {
protected:
  FilaRemotaTest() {
    fila.novoId = [this] { return "op-" + std::to_string(++ids); };
    fila.aoMudar = [this] { ++avisos; };
  }

  static FilaRemota::Enviar enviarPara(ServicoRoteirizado* s) {
    return [s](std::optional<json> op) { return responderRoteiro(s, std::move(op)); };
  }
  static FilaRemota::Salvar salvarPara(ServicoRoteirizado* s) {
    return [s](json estado) { return gravarRoteiro(s, std::move(estado)); };
  }

  // A read of the queue answered with `s`.
  void ler(json s) {
    servico.respostas.push_back(std::move(s));
    base::rodar(fila.sincronizar());
  }

  template <typename T>
  std::string desfechoDe(base::Tarefa<T> tarefa) {
    std::string d;
    base::rodar(anotarDesfecho(std::move(tarefa), &d));
    return d;
  }

  template <typename T>
  void emSegundoPlano(base::Tarefa<T> tarefa, std::string* desfecho) {
    tarefas.disparar(anotarDesfecho(std::move(tarefa), desfecho), "operação da fila no teste");
  }

  // Online, executor, with item `a` claimed under lease "L".
  void comItemTomado() {
    ler(snap(1, {item("a", "queued")}));
    servico.respostas.push_back(json{{"snapshot", snap(2, {item("a", "running")})}, {"lease", "L"}});
    ASSERT_TRUE(base::rodar(fila.tomarVez("a")));
  }

  ServicoRoteirizado servico;
  FilaRemota fila{"eu", enviarPara(&servico), salvarPara(&servico)};
  int ids = 0;
  int avisos = 0;
  base::EscopoDeTarefas tarefas;
};

} // namespace

TEST_F(FilaRemotaTest, DerivedValuesReadTheSnapshotAndTheOutbox) {
  EXPECT_EQ(fila.revisao(), 0);
  EXPECT_EQ(fila.limite(), 15);
  EXPECT_FALSE(fila.executor());
  struct Caso {
    json limite;
    std::int64_t esperado;
  };
  for (const auto& c : std::vector<Caso>{{40, 15}, {-3, 0}, {7, 7}, {"muitos", 15}}) {
    fila.snapshot = {{"limit", c.limite}};
    EXPECT_EQ(fila.limite(), c.esperado) << c.limite.dump();
  }

  auto semPayload = item("b", "queued", 4);
  semPayload.erase("payload");
  fila.snapshot = snap(9, {item("a", "running", 3), semPayload}, {{"paused", true}});
  fila.outbox = {{{"op_id", "o1"}, {"action", "add"}, {"item_id", "a"}, {"payload", {{"x", 1}}}},
                 {{"op_id", "o2"}, {"action", "add"}, {"item_id", "c"}, {"payload", {{"x", 2}}},
                  {"requirements", {FilaRemota::kRequisitoDoPlano}}}};
  EXPECT_EQ(fila.revisao(), 9);
  EXPECT_TRUE(fila.executor());
  EXPECT_TRUE(fila.pausada());
  const auto itens = fila.itens();
  ASSERT_EQ(itens.size(), 3u);
  EXPECT_EQ(itens[2], (json{{"id", "c"}, {"state", "pending_sync"}, {"payload", {{"x", 2}}}, {"version", 0},
                            {"requirements", {FilaRemota::kRequisitoDoPlano}}}));
  // Only the items whose payload this device holds are named to the service.
  EXPECT_EQ(fila.versoesConhecidas(), (std::map<std::string, std::int64_t>{{"a", 3}}));
}

TEST_F(FilaRemotaTest, RequirementListsFollowOneRule) {
  const std::string plano = FilaRemota::kRequisitoDoPlano;
  EXPECT_TRUE(FilaRemota::requisitosDoItem(json{{"id", "a"}}).empty());
  EXPECT_TRUE(FilaRemota::requisitosDoItem(json{{"requirements", json::array()}}).empty());
  EXPECT_EQ(FilaRemota::requisitosDoItem(json{{"requirements", {plano}}}), std::vector<std::string>{plano});
  for (const json& ruim : {json{plano, plano}, json{"gpu"}, json(plano), json{1}}) {
    try {
      FilaRemota::requisitosDoItem(json{{"requirements", ruim}});
      ADD_FAILURE() << ruim.dump();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "unsupported_requirements");
    }
  }
  fila.snapshot = {{"supported_requirements", "plan_readonly_v1"}};
  EXPECT_FALSE(fila.suportaRequisitos({plano}));
  EXPECT_TRUE(fila.suportaRequisitos({}));
  fila.snapshot = snap(1);
  EXPECT_TRUE(fila.suportaRequisitos({plano}));
}

TEST_F(FilaRemotaTest, OlderSnapshotsAreIgnoredAndTheSameRevisionReplaces) {
  ler(snap(5, {item("a", "queued")}));
  EXPECT_TRUE(fila.online);
  ler(snap(3, {item("velho", "queued")}));
  EXPECT_EQ(fila.itens().at(0)["id"], "a");
  ler(snap(5, {item("a", "running")}));
  EXPECT_EQ(fila.itens().at(0)["state"], "running");
  auto semRevisao = snap(0, {});
  semRevisao.erase("revision");
  ler(semRevisao);
  EXPECT_EQ(fila.revisao(), 5);
  EXPECT_EQ(fila.itens().size(), 1u);
  // Every step is stored, the last one as it stands.
  ASSERT_FALSE(servico.gravados.empty());
  EXPECT_EQ(servico.gravados.back()["snapshot"], fila.snapshot);
}

TEST_F(FilaRemotaTest, APayloadLeftOutIsCarriedOverOnlyForTheSameVersion) {
  ler(snap(1, {item("a", "queued", 2)}));
  const auto payload = fila.snapshot["items"][0]["payload"];

  auto semPayload = item("a", "running", 2);
  semPayload.erase("payload");
  ler(snap(2, {semPayload}));
  EXPECT_EQ(fila.snapshot["items"][0]["payload"], payload);
  EXPECT_EQ(fila.snapshot["items"][0]["state"], "running");

  auto outraVersao = semPayload;
  outraVersao["version"] = 3;
  auto novoSem = item("b", "queued");
  novoSem.erase("payload");
  for (const auto& ruim : {outraVersao, novoSem}) {
    servico.respostas.push_back(snap(3, {semPayload, ruim}));
    avisos = 0;
    EXPECT_EQ(desfechoDe(fila.sincronizar()), "snapshot_missing_payload");
    EXPECT_EQ(fila.revisao(), 2);
    EXPECT_FALSE(fila.online);
    EXPECT_EQ(avisos, 1);
  }
  servico.respostas.push_back(snap(3, {json{{"id", "a"}, {"state", "queued"}, {"requirements", {"gpu"}}}}));
  EXPECT_EQ(desfechoDe(fila.sincronizar()), "unsupported_requirements");
  EXPECT_EQ(fila.revisao(), 2);
}

TEST_F(FilaRemotaTest, AddingQueuesOnceAndRefusesAFullQueueWithoutARequest) {
  ler(snap(1, {item("a", "queued")}, {{"limit", 2}}));
  servico.pedidos.clear();

  // Already queued, on the service or still in the outbox: nothing changes.
  EXPECT_EQ(desfechoDe(fila.adicionar("a", json{{"nonce", "x"}}, {})), "ok");
  fila.outbox = {{{"op_id", "o1"}, {"action", "add"}, {"item_id", "b"}, {"payload", json::object()}}};
  EXPECT_EQ(desfechoDe(fila.adicionar("b", json{{"nonce", "y"}}, {})), "ok");
  EXPECT_TRUE(servico.pedidos.empty());
  EXPECT_EQ(fila.outbox.size(), 1u);
  // A repeat that asks for a requirement the item lacks is refused.
  EXPECT_EQ(desfechoDe(fila.adicionar("a", json::object(), {FilaRemota::kRequisitoDoPlano})),
            "conflito unsupported_requirements");
  // One queued and one pending fill a limit of two.
  EXPECT_EQ(desfechoDe(fila.adicionar("c", json::object(), {})), "conflito queue_full");
  fila.snapshot["limit"] = -3;
  fila.outbox.clear();
  EXPECT_EQ(desfechoDe(fila.adicionar("c", json::object(), {})), "conflito queue_full");
  EXPECT_EQ(desfechoDe(fila.adicionar("d", json::object(), {"gpu"})), "unsupported_requirements");
  EXPECT_TRUE(servico.pedidos.empty());
  EXPECT_TRUE(fila.outbox.empty());
}

TEST_F(FilaRemotaTest, AnAdditionIsStoredBeforeItIsSentAndSentOnce) {
  ler(snap(4, {}));
  servico.gravados.clear();
  servico.respostas.push_back(snap(4, {}));
  servico.respostas.push_back(resposta(snap(5, {item("n", "queued")})));
  base::rodar(fila.adicionar("n", json{{"nonce", "n"}, {"ciphertext", "c-n"}}, {FilaRemota::kRequisitoDoPlano}));

  ASSERT_FALSE(servico.gravados.empty());
  EXPECT_EQ(servico.gravados.front()["outbox"][0]["item_id"], "n");
  const auto adds = servico.operacoes("add");
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0], (json{{"op_id", "op-1"}, {"action", "add"}, {"item_id", "n"}, {"revision", 4},
                           {"payload", {{"nonce", "n"}, {"ciphertext", "c-n"}}},
                           {"requirements", {FilaRemota::kRequisitoDoPlano}}}));
  EXPECT_TRUE(fila.outbox.empty());
  EXPECT_EQ(fila.revisao(), 5);
  EXPECT_TRUE(servico.gravados.back()["outbox"].empty());

  // Not stored, not queued: the failure reaches the caller and nothing stays behind.
  servico.falharGravacao = true;
  servico.pedidos.clear();
  EXPECT_EQ(desfechoDe(fila.adicionar("m", json::object(), {})), "disco cheio");
  EXPECT_TRUE(fila.outbox.empty());
  EXPECT_TRUE(servico.pedidos.empty());
}

TEST_F(FilaRemotaTest, TheOutboxWaitsForRoomOnTheService) {
  fila.restaurar({{"snapshot", snap(3, enfileirados(15))},
                  {"outbox", {{{"op_id", "o1"}, {"action", "add"}, {"item_id", "n"}, {"payload", json::object()}}}}});
  ler(snap(3, enfileirados(15)));
  EXPECT_EQ(servico.pedidos.size(), 1u);
  EXPECT_EQ(fila.outbox.size(), 1u);
  EXPECT_EQ(servico.gravados.back()["outbox"].size(), 1u);
  EXPECT_GE(avisos, 1);

  auto comVaga = enfileirados(15);
  comVaga[0]["state"] = "completed";
  servico.respostas.push_back(snap(4, comVaga));
  comVaga.push_back(item("n", "queued"));
  servico.respostas.push_back(resposta(snap(5, comVaga)));
  base::rodar(fila.sincronizar());
  ASSERT_EQ(servico.operacoes("add").size(), 1u);
  EXPECT_EQ(servico.operacoes("add")[0]["revision"], 4);
  EXPECT_TRUE(fila.outbox.empty());
}

TEST_F(FilaRemotaTest, AConflictingAddIsResentOnceWithTheNewRevisionAndTheSameId) {
  ler(snap(4, {}));
  servico.respostas.push_back(snap(4, {}));
  servico.respostas.push_back(resposta(snap(7, {item("x", "queued")}), true));
  servico.respostas.push_back(resposta(snap(8, {item("x", "queued"), item("n", "queued")})));
  base::rodar(fila.adicionar("n", json::object(), {}));
  const auto adds = servico.operacoes("add");
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[0]["revision"], 4);
  EXPECT_EQ(adds[1]["revision"], 7);
  EXPECT_EQ(adds[1]["op_id"], adds[0]["op_id"]);
  EXPECT_TRUE(fila.outbox.empty());
  EXPECT_EQ(fila.revisao(), 8);
}

TEST_F(FilaRemotaTest, ThreeDoubleConflictsEndTheRunAndKeepTheAddition) {
  ler(snap(1, {}));
  servico.respostas.push_back(snap(1, {}));
  for (int r = 2; r <= 7; ++r) servico.respostas.push_back(resposta(snap(r, {}), true));
  avisos = 0;
  base::rodar(fila.adicionar("n", json::object(), {}));
  const auto adds = servico.operacoes("add");
  ASSERT_EQ(adds.size(), 6u);
  for (std::size_t i = 1; i < adds.size(); ++i) EXPECT_EQ(adds[i]["op_id"], adds[0]["op_id"]);
  EXPECT_EQ(adds[5]["revision"], 6);
  EXPECT_TRUE(servico.respostas.empty());
  ASSERT_EQ(fila.outbox.size(), 1u);
  EXPECT_EQ(fila.revisao(), 7);
  EXPECT_TRUE(fila.online);
  EXPECT_GE(avisos, 2);
}

TEST_F(FilaRemotaTest, TakingTheTurnIsRefusedWithoutARequestUnlessEverythingHolds) {
  auto comPlano = item("p", "queued");
  comPlano["requirements"] = {FilaRemota::kRequisitoDoPlano};
  auto base = snap(1, {item("a", "queued"), item("r", "running"), comPlano});
  struct Caso {
    const char* nome;
    json snapshot;
    bool online;
    std::string itemId;
  };
  const std::vector<Caso> casos = {
      {"before the first read", base, false, "a"},
      {"not the executor", snap(1, {item("a", "queued")}, {{"executor_id", "outro"}}), true, "a"},
      {"paused", snap(1, {item("a", "queued")}, {{"paused", true}}), true, "a"},
      {"not queued", base, true, "r"},
      {"unknown", base, true, "z"},
      {"requirement not served", snap(1, {comPlano}, {{"supported_requirements", json::array()}}), true, "p"},
  };
  for (const auto& c : casos) {
    fila.snapshot = c.snapshot;
    fila.online = c.online;
    EXPECT_FALSE(base::rodar(fila.tomarVez(c.itemId))) << c.nome;
  }
  fila.snapshot = base;
  fila.online = true;
  fila.finalizacoes = {{"r", json{{"action", "finish"}, {"item_id", "r"}}}};
  EXPECT_FALSE(base::rodar(fila.tomarVez("a"))) << "a finish pending";
  EXPECT_TRUE(servico.pedidos.empty());

  fila.finalizacoes.clear();
  servico.respostas.push_back(json{{"snapshot", snap(2, {item("p", "running")})}, {"lease", "L"}});
  EXPECT_TRUE(base::rodar(fila.tomarVez("p")));
  const auto claims = servico.operacoes("claim");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0], (json{{"op_id", "op-1"}, {"revision", 1}, {"action", "claim"}, {"item_id", "p"},
                             {"capabilities", {FilaRemota::kRequisitoDoPlano}}}));
  EXPECT_EQ(fila.leases.at("p"), "L");
  // An answer without a lease is no claim.
  fila.snapshot = base;
  servico.respostas.push_back(json{{"snapshot", snap(2, {item("a", "queued")})}, {"lease", ""}});
  EXPECT_FALSE(base::rodar(fila.tomarVez("a")));
  EXPECT_FALSE(fila.leases.count("a"));
}

TEST_F(FilaRemotaTest, AFinishIsKeptUntilTheServiceTakesItAndTheFirstOneWins) {
  comItemTomado();
  for (int r = 3; r <= 5; ++r) servico.respostas.push_back(resposta(snap(r, {item("a", "running")}), true));
  base::rodar(fila.terminar("a", "completed", json{{"ciphertext", "r1"}}));
  auto finishes = servico.operacoes("finish");
  ASSERT_EQ(finishes.size(), 3u);
  EXPECT_EQ(finishes[0]["lease"], "L");
  EXPECT_EQ(finishes[0]["revision"], 2);
  EXPECT_EQ(finishes[2]["revision"], 4);
  EXPECT_EQ(finishes[2]["op_id"], finishes[0]["op_id"]);
  ASSERT_TRUE(fila.finalizando("a"));
  EXPECT_EQ(servico.gravados.back()["finishes"].size(), 1u);

  servico.respostas.push_back(resposta(snap(6, {item("a", "completed")})));
  base::rodar(fila.terminar("a", "failed", json{{"ciphertext", "r2"}}));
  finishes = servico.operacoes("finish");
  ASSERT_EQ(finishes.size(), 4u);
  EXPECT_EQ(finishes[3]["state"], "completed");
  EXPECT_EQ(finishes[3]["result"]["ciphertext"], "r1");
  EXPECT_EQ(finishes[3]["revision"], 5);
  EXPECT_FALSE(fila.finalizando("a"));
  EXPECT_FALSE(fila.leases.count("a"));
  EXPECT_TRUE(servico.gravados.back()["finishes"].empty());

  EXPECT_EQ(desfechoDe(fila.terminar("a", "completed", json::object())), "conflito invalid_lease");
}

TEST_F(FilaRemotaTest, AFinishForAnItemTheServiceAlreadyEndedIsDroppedWithoutARequest) {
  comItemTomado();
  fila.finalizacoes = {{"a", json{{"op_id", "f"}, {"action", "finish"}, {"item_id", "a"}, {"lease", "L"}}}};
  ler(snap(3, {item("a", "expired")}));
  EXPECT_TRUE(servico.operacoes("finish").empty());
  EXPECT_FALSE(fila.finalizando("a"));
  EXPECT_TRUE(fila.leases.empty());
  EXPECT_TRUE(servico.gravados.back()["finishes"].empty());
}

TEST_F(FilaRemotaTest, HeartbeatsRetryStaleRevisionsThreeTimes) {
  comItemTomado();
  const auto antes = servico.pedidos.size();
  servico.respostas.push_back(resposta(snap(3, {item("a", "running")}), true));
  servico.respostas.push_back(resposta(snap(4, {item("a", "running")})));
  avisos = 0;
  base::rodar(fila.pulso("a"));
  auto pulsos = servico.operacoes("heartbeat");
  ASSERT_EQ(pulsos.size(), 2u);
  EXPECT_EQ(pulsos[0], (json{{"op_id", pulsos[0]["op_id"]}, {"revision", 2}, {"action", "heartbeat"},
                             {"item_id", "a"}, {"lease", "L"}}));
  EXPECT_EQ(pulsos[1]["revision"], 3);
  EXPECT_EQ(pulsos[1]["op_id"], pulsos[0]["op_id"]);
  EXPECT_EQ(avisos, 0);

  for (int r = 5; r <= 7; ++r) servico.respostas.push_back(resposta(snap(r, {item("a", "running")}), true));
  EXPECT_EQ(desfechoDe(fila.pulso("a")), "conflito queue_changed");
  EXPECT_EQ(servico.pedidos.size(), antes + 5);
  EXPECT_EQ(fila.revisao(), 7);
  // Without a lease nothing is sent.
  base::rodar(fila.pulso("b"));
  EXPECT_EQ(servico.pedidos.size(), antes + 5);
}

TEST_F(FilaRemotaTest, OperationsCarryTheRevisionOfTheirCallAndAConflictIsRaised) {
  ler(snap(3, {item("a", "queued")}));
  servico.atraso = 30ms;
  servico.respostas.push_back(resposta(snap(4, {item("a", "queued")}, {{"paused", true}})));
  servico.respostas.push_back(resposta(snap(6, {item("a", "removed")}), true));
  std::string primeira, segunda;
  emSegundoPlano(fila.operar("pause", json::object()), &primeira);
  // Asked for while the pause is on its way: still revision 3.
  emSegundoPlano(fila.operar("remove", json{{"item_id", "a"}}), &segunda);
  ASSERT_TRUE(teste::esperarAte([&] { return !segunda.empty(); }));
  EXPECT_EQ(primeira, "ok");
  EXPECT_EQ(segunda, "conflito queue_changed");
  EXPECT_EQ(servico.operacoes("remove").at(0), (json{{"op_id", "op-2"}, {"revision", 3}, {"action", "remove"},
                                                     {"item_id", "a"}}));
  EXPECT_EQ(fila.revisao(), 6);
  EXPECT_EQ(servico.gravados.back()["snapshot"]["revision"], 6);
}

TEST_F(FilaRemotaTest, OperationsOfOneRecordNeverOverlapEvenWhenOneFails) {
  ler(snap(1, {}));
  servico.eventos.clear();
  servico.atraso = 40ms;
  servico.respostas.push_back(json{{"falha", "rede caiu"}});
  servico.respostas.push_back(resposta(snap(2, {})));
  servico.respostas.push_back(snap(2, {}));
  std::string primeira, segunda, terceira;
  emSegundoPlano(fila.operar("pause", json::object()), &primeira);
  emSegundoPlano(fila.operar("resume", json::object()), &segunda);
  emSegundoPlano(fila.sincronizar(), &terceira);
  ASSERT_TRUE(teste::esperarAte([&] { return !terceira.empty(); }));
  EXPECT_EQ(primeira, "rede caiu");
  EXPECT_EQ(segunda, "ok");
  EXPECT_EQ(terceira, "ok");
  EXPECT_EQ(servico.eventos, (std::vector<std::string>{"inicio 2", "fim 2", "inicio 3", "fim 3", "inicio 4", "fim 4"}));
  EXPECT_EQ(servico.pedidos.at(1)->value("action", ""), "pause");
  EXPECT_EQ(servico.pedidos.at(2)->value("action", ""), "resume");
  EXPECT_FALSE(servico.pedidos.at(3).has_value());
}

TEST_F(FilaRemotaTest, ARecordClosedMidOperationStopsWithoutStoringTheLateAnswer) {
  ler(snap(1, {item("a", "queued")}));
  const auto gravadosAntes = servico.gravados.size();
  servico.porta = std::make_shared<base::Sinal>();
  servico.respostas.push_back(resposta(snap(2, {item("a", "queued")}, {{"paused", true}})));
  servico.respostas.push_back(snap(3, {}));
  std::string operacao, leitura, depois;
  emSegundoPlano(fila.operar("pause", json::object()), &operacao);
  emSegundoPlano(fila.sincronizar(), &leitura);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.pedidos.size() == 2; }));
  avisos = 0;
  fila.fechar();
  servico.porta->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return !operacao.empty() && !leitura.empty(); }));
  EXPECT_EQ(operacao, "conflito account_changed");
  // The read waiting behind it never went out.
  EXPECT_EQ(leitura, "ok");
  EXPECT_EQ(servico.pedidos.size(), 2u);
  EXPECT_EQ(fila.revisao(), 1);
  EXPECT_EQ(servico.gravados.size(), gravadosAntes);
  EXPECT_EQ(avisos, 0);
  emSegundoPlano(fila.operar("resume", json::object()), &depois);
  ASSERT_TRUE(teste::esperarAte([&] { return !depois.empty(); }));
  EXPECT_EQ(depois, "conflito account_changed");
  EXPECT_EQ(desfechoDe(fila.adicionar("b", json::object(), {})), "ok");
  EXPECT_TRUE(fila.outbox.empty());
}

TEST_F(FilaRemotaTest, RestoringKeepsOnlyRealFingerprintsAndNeverLeases) {
  fila.leases = {{"a", "L"}};
  fila.online = true;
  json guardadoAntes = json::object();
  guardadoAntes["snapshot"] = snap(5, {item("a", "running")});
  guardadoAntes["outbox"] = json::array({json{{"op_id", "o1"}, {"action", "add"}, {"item_id", "n"}}, "lixo"});
  guardadoAntes["finishes"] = json::array({
      json{{"op_id", "f1"}, {"action", "finish"}, {"item_id", "a"}, {"state", "completed"}},
      json{{"op_id", "f2"}, {"action", "heartbeat"}, {"item_id", "b"}},
      json{{"op_id", "f3"}, {"action", "finish"}, {"item_id", 7}},
  });
  guardadoAntes["local_attachments"] = {
      {"a", json::array({kHex, std::string(64, 'A'), std::string(63, 'a'), kHex + "0", 5, std::string(64, 'g')})},
      {"b", "nao-lista"}};
  fila.restaurar(guardadoAntes);
  EXPECT_EQ(fila.revisao(), 5);
  ASSERT_EQ(fila.outbox.size(), 1u);
  ASSERT_EQ(fila.finalizacoes.size(), 1u);
  EXPECT_EQ(fila.finalizacoes[0].second["op_id"], "f1");
  EXPECT_EQ(fila.anexosLocais, (std::map<std::string, std::set<std::string>>{{"a", {kHex}}}));
  EXPECT_EQ(fila.leases.at("a"), "L");
  EXPECT_TRUE(fila.online);

  const auto guardado = fila.persistivel();
  EXPECT_EQ(guardado.dump().find("\"L\""), std::string::npos) << "a lease was stored";
  FilaRemota outra("eu", nullptr, nullptr);
  outra.restaurar(guardado);
  EXPECT_EQ(outra.persistivel(), guardado);
  EXPECT_TRUE(outra.leases.empty());
  EXPECT_FALSE(outra.online);
  outra.restaurar("nada");
  EXPECT_EQ(outra.snapshot, json::object());
  EXPECT_TRUE(outra.outbox.empty());
}

TEST_F(FilaRemotaTest, LocalAttachmentsAreAllowedOnlyOnTheExecutorForTheirItem) {
  fila.snapshot = snap(1);
  fila.autorizarAnexosLocais("a", {kHex, "curto", std::string(64, 'F')});
  EXPECT_TRUE(fila.anexoLocalAutorizado("a", kHex));
  EXPECT_FALSE(fila.anexoLocalAutorizado("a", "curto"));
  EXPECT_FALSE(fila.anexoLocalAutorizado("b", kHex));
  EXPECT_EQ(fila.persistivel()["local_attachments"], (json{{"a", {kHex}}}));
  fila.snapshot["executor_id"] = "outro";
  EXPECT_FALSE(fila.anexoLocalAutorizado("a", kHex));
}
