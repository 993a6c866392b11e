// The shared queues of the fake service, driven through the real client: the
// other tests of the shared queue trust it to behave like the service.
#include <chrono>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/filas_compartilhadas_falsas.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using fakes::FilasCompartilhadasFalsas;
using nlohmann::json;

int statusDe(base::Tarefa<json> t) {
  try {
    base::rodar(std::move(t));
  } catch (const LlmException& e) {
    return e.status().value_or(-1);
  }
  return 200;
}

class FilasFalsasTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The executor pairs the conversation and becomes its executor.
    EXPECT_EQ(statusDe(conta.vinculoDaFila("conv-1", "ap-exec")), 404);
    const json par = base::rodar(conta.criarPareamentoDaFila("conv-1", "ap-exec"));
    pareamento = par.value("id", "");
    segredo = par.value("secret", "");
    const json aceite = base::rodar(conta.aceitarPareamentoExecutor("ap-exec", pareamento, segredo));
    ASSERT_EQ(aceite.value("state", ""), "accepted");
  }
  json operar(const std::string& aparelho, json op) {
    if (!op.contains("revision")) op["revision"] = revisao();
    if (!op.contains("op_id")) op["op_id"] = "op-" + std::to_string(++ops);
    return base::rodar(conta.filaPrompts("conv-1", aparelho, pareamento, segredo, op));
  }
  json ler(const std::string& aparelho, ZiVidu::VersoesConhecidas conhecidas = {}) {
    return base::rodar(conta.filaPrompts("conv-1", aparelho, pareamento, segredo, std::move(conhecidas)));
  }
  std::int64_t revisao() { return servico_filas.filas.at("conv-1").revisao; }
  json adicionar(const std::string& id, const std::string& aparelho = "ap-outro") {
    return operar(aparelho, {{"action", "add"}, {"item_id", id}, {"payload", {{"nonce", "n"}, {"ciphertext", id}}}});
  }
  std::vector<std::string> ordem(const json& snapshot, const std::string& estado = "queued") {
    std::vector<std::string> r;
    for (const auto& i : snapshot["items"])
      if (i["state"] == estado) r.push_back(i["id"]);
    return r;
  }

  fakes::ServicoDeConta servico;
  FilasCompartilhadasFalsas servico_filas{servico};
  ZiVidu conta{servico.endereco(), "chave-1", 2000ms};
  std::string pareamento, segredo;
  int ops = 0;
};

TEST_F(FilasFalsasTest, PairingBindsTheQueueToItsCreator) {
  EXPECT_TRUE(pareamento.starts_with("pair-"));
  EXPECT_GE(segredo.size(), 32u);
  const json v = base::rodar(conta.vinculoDaFila("conv-1", "ap-outro"));
  EXPECT_EQ(v["pairing_id"], pareamento);
  EXPECT_EQ(v["conversation_id"], "conv-1");
  EXPECT_EQ(v["executor_id"], "ap-exec");
  EXPECT_EQ(v["has_items"], false);
  EXPECT_EQ(v["has_work"], false);
  EXPECT_EQ(v["paused"], false);
  const auto agora = g_get_real_time() / 1000000;
  EXPECT_GT(v["expires_at"].get<std::int64_t>(), agora);
  EXPECT_LE(v["expires_at"].get<std::int64_t>(), agora + 7 * 24 * 3600);
  // A second pairing of a bound conversation, or an accept with the wrong secret, is refused.
  EXPECT_EQ(statusDe(conta.criarPareamentoDaFila("conv-1", "ap-outro")), 409);
  const json outro = base::rodar(conta.criarPareamentoDaFila("conv-2", "ap-outro"));
  EXPECT_EQ(statusDe(conta.aceitarPareamentoExecutor("ap-outro", outro["id"], "errado")), 403);
  EXPECT_EQ(statusDe(conta.vinculoDaFila("conv-2", "ap-outro")), 404);
}

TEST_F(FilasFalsasTest, SignedRequestsAreCheckedAndListTheQueues) {
  const json s = ler("ap-outro");
  EXPECT_EQ(s["protocol"], 1);
  EXPECT_EQ(s["revision"], 1);
  EXPECT_EQ(s["pairing_id"], pareamento);
  EXPECT_EQ(s["limit"], 15);
  EXPECT_EQ(base::rodar(conta.filasPrompts("ap-outro", pareamento, segredo))["conversations"], json({"conv-1"}));
  EXPECT_EQ(servico_filas.assinaturasRecusadas, 0);

  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-outro", pareamento, "outro-segredo-de-32-caracteres-xx")), 401);
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-outro", "pair-nenhum", segredo)), 401);
  // A timestamp out of the service's window.
  const auto relogio = ZiVidu::_relogioDaFila();
  ZiVidu::_relogioDaFila() = [] { return std::int64_t(1700000000000); };
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-outro", pareamento, segredo)), 401);
  ZiVidu::_relogioDaFila() = relogio;
  EXPECT_EQ(servico_filas.assinaturasRecusadas, 3);
  // A pairing signs for its own conversation only.
  const json p2 = base::rodar(conta.criarPareamentoDaFila("conv-2", "ap-exec"));
  base::rodar(conta.aceitarPareamentoExecutor("ap-exec", p2["id"], p2["secret"]));
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-2", "ap-exec", pareamento, segredo)), 403);
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-9", "ap-exec", pareamento, segredo)), 404);
}

TEST_F(FilasFalsasTest, OperationsFollowTheRevisionAndTheLease) {
  adicionar("m1");
  adicionar("m2");
  const json a3 = adicionar("m3");
  EXPECT_EQ(ordem(a3["snapshot"]), (std::vector<std::string>{"m1", "m2", "m3"}));
  EXPECT_EQ(a3["snapshot"]["revision"], 4);

  // A stale revision is not applied; a resend of an applied op_id changes nothing.
  const json velho = operar("ap-outro", {{"action", "remove"}, {"item_id", "m1"}, {"revision", 2}});
  EXPECT_EQ(velho["conflict"], true);
  EXPECT_EQ(ordem(velho["snapshot"]).size(), 3u);
  const json repetido = operar("ap-outro", {{"action", "add"}, {"item_id", "m4"}, {"payload", json::object()},
                                            {"op_id", "op-1"}, {"revision", 1}});
  EXPECT_FALSE(repetido.contains("conflict"));
  EXPECT_EQ(revisao(), 4);

  struct Passo {
    const char* nome;
    json op;
    std::vector<std::string> esperada;
  } passos[] = {
      {"reorder", {{"action", "reorder"}, {"ids", {"m3", "m1"}}}, {"m3", "m1", "m2"}},
      {"run_now", {{"action", "run_now"}, {"item_id", "m2"}}, {"m2", "m3", "m1"}},
      {"remove", {{"action", "remove"}, {"item_id", "m3"}}, {"m2", "m1"}},
  };
  for (const auto& p : passos) {
    SCOPED_TRACE(p.nome);
    EXPECT_EQ(ordem(operar("ap-outro", p.op)["snapshot"]), p.esperada);
  }
  const json editado = operar("ap-outro", {{"action", "edit"}, {"item_id", "m1"}, {"payload", {{"ciphertext", "novo"}}}});
  EXPECT_EQ(editado["snapshot"]["items"][2]["version"], 2);

  // Only the executor claims; one item runs at a time.
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-outro", pareamento, segredo,
                                       json{{"action", "claim"}, {"item_id", "m2"}, {"revision", revisao()},
                                            {"op_id", "x"}})),
            403);
  const json tomada = operar("ap-exec", {{"action", "claim"}, {"item_id", "m2"}});
  const std::string lease = tomada.value("lease", "");
  ASSERT_FALSE(lease.empty());
  EXPECT_EQ(ordem(tomada["snapshot"], "running"), std::vector<std::string>{"m2"});
  EXPECT_FALSE(operar("ap-exec", {{"action", "claim"}, {"item_id", "m1"}}).contains("lease"));
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-exec", pareamento, segredo,
                                       json{{"action", "heartbeat"}, {"item_id", "m2"}, {"lease", "outro"},
                                            {"revision", revisao()}, {"op_id", "y"}})),
            409);
  const auto antes = revisao();
  operar("ap-exec", {{"action", "heartbeat"}, {"item_id", "m2"}, {"lease", lease}});
  EXPECT_EQ(revisao(), antes);
  const json fim = operar("ap-exec", {{"action", "finish"}, {"item_id", "m2"}, {"lease", lease}, {"state", "completed"},
                                      {"result", {{"nonce", "r"}, {"ciphertext", "r"}}}});
  EXPECT_EQ(ordem(fim["snapshot"], "completed"), std::vector<std::string>{"m2"});
  EXPECT_EQ(fim["snapshot"]["items"][0]["result"]["nonce"], "r");

  // An estimate reaches the others without moving the revision.
  const auto semEstimativa = revisao();
  const json estimado = operar("ap-exec", {{"action", "estimate"}, {"item_id", "m1"}, {"result", {{"nonce", "e"}}}});
  for (const auto& i : estimado["snapshot"]["items"])
    if (i["id"] == "m1") {
      EXPECT_EQ(i["result"]["nonce"], "e");
    }
  EXPECT_EQ(revisao(), semEstimativa);

  // Known payload versions are left out of the answer.
  const json lido = ler("ap-outro", {{"m1", 2}, {"m2", 7}});
  for (const auto& i : lido["items"]) EXPECT_EQ(i.contains("payload"), i["id"] != "m1") << i.dump();
  EXPECT_GE(servico_filas.eventosEmpurrados, 8);
}

TEST_F(FilasFalsasTest, LimitAndLapsedLeases) {
  for (int i = 0; i < 15; ++i) adicionar("m" + std::to_string(i));
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-outro", pareamento, segredo,
                                       json{{"action", "add"}, {"item_id", "mx"}, {"payload", json::object()},
                                            {"revision", revisao()}, {"op_id", "z"}})),
            409);
  servico_filas.duracaoDoLease = 200ms;
  ASSERT_FALSE(operar("ap-exec", {{"action", "claim"}, {"item_id", "m0"}}).value("lease", "").empty());
  teste::girar(300ms);
  // The lapsed item is not handed out again: it could have run already.
  EXPECT_EQ(ordem(ler("ap-exec"), "interrupted"), std::vector<std::string>{"m0"});
  servico_filas.corpoMaximo = 100;
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-outro", pareamento, segredo,
                                       json{{"action", "edit"}, {"item_id", "m1"},
                                            {"payload", {{"ciphertext", std::string(200, 'a')}}},
                                            {"revision", revisao()}, {"op_id", "w"}})),
            413);
}

TEST_F(FilasFalsasTest, DeviceKeysEnvelopesAndFaults) {
  const std::string publica = FilasCompartilhadasFalsas::b64(std::string(32, '\x07'));
  base::rodar(conta.registrarChavePublicaDaFila("ap-outro", publica));
  EXPECT_EQ(statusDe(conta.registrarChavePublicaDaFila("ap-outro", "curta")), 400);
  const json aparelhos = base::rodar(conta.aparelhosDaFila("ap-exec"));
  ASSERT_EQ(aparelhos["devices"].size(), 1u);
  gchar* d = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(std::string(32, '\x07').data()), 32);
  EXPECT_EQ(aparelhos["devices"][0]["public_key_digest"], std::string(d));
  g_free(d);

  const json envelope = {{"protocol", 1}, {"device_id", "ap-outro"}, {"pairing_id", pareamento},
                         {"envelope", "selado"}, {"op_id", "entrega-1"}};
  ZiVidu::OpcoesDaFilaAssinada o;
  o.operacao = &envelope;
  o.rota = "/prompt-queue-keys";
  base::rodar(conta._pedirFilaAssinada("keys", "ap-exec", pareamento, segredo, o));
  base::rodar(conta._pedirFilaAssinada("keys", "ap-exec", pareamento, segredo, o)); // the same delivery again
  EXPECT_EQ(statusDe(conta._pedirFilaAssinada("keys", "ap-exec", pareamento, "segredo-errado-com-32-caracteres", o)), 401);
  EXPECT_EQ(base::rodar(conta.chavesDaFila("ap-outro"))["keys"], json::array({envelope}));
  EXPECT_EQ(base::rodar(conta.chavesDaFila("ap-exec"))["keys"], json::array());
  servico_filas.adulterarEnvelopes = [](const std::string&, std::vector<json>& l) { l[0]["envelope"] = "trocado"; };
  EXPECT_EQ(base::rodar(conta.chavesDaFila("ap-outro"))["keys"][0]["envelope"], "trocado");
  EXPECT_NE(servico_filas.bytesGuardados().find("selado"), std::string::npos);

  servico_filas.recusar("GET", "/prompt-queues/", 503);
  EXPECT_EQ(statusDe(conta.filaPrompts("conv-1", "ap-outro", pareamento, segredo)), 503);
  servico_filas.restabelecer();
  servico_filas.atrasar("GET", "/prompt-queue-bindings/", 3s);
  EXPECT_THROW(base::rodar(conta.vinculoDaFila("conv-1", "ap-outro")), LlmException); // past the client's 2 s
}

} // namespace
} // namespace zerezi
