#include <functional>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/fakes/selo_do_canal.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using fakes::ServicoDeConta;
using nlohmann::json;

std::string sha256(const std::string& texto) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.data(), static_cast<gssize>(texto.size()));
  std::string r = h;
  g_free(h);
  return r;
}

std::string campoDaConsulta(const std::string& consulta, const char* nome) {
  GHashTable* campos = soup_form_decode(consulta.c_str());
  const char* v = static_cast<const char*>(g_hash_table_lookup(campos, nome));
  std::string r = v ? v : "<none>";
  g_hash_table_unref(campos);
  return r;
}

class FilasTest : public ::testing::Test {
protected:
  static constexpr std::int64_t kInstante = 1700000000000;

  void SetUp() override {
    servico.responderOutros([](const PedidoAoServico&) { return RespostaDoServico{200, R"({"ok":true})"}; });
    relogioDoSistema = ZiVidu::_relogioDaFila();
    ZiVidu::_relogioDaFila() = [] { return kInstante; };
  }
  void TearDown() override { ZiVidu::_relogioDaFila() = relogioDoSistema; }
  const PedidoAoServico& unico() {
    EXPECT_EQ(servico.pedidos().size(), 1u);
    return servico.pedidos().back();
  }
  // The signature headers, and the proof recomputed apart from this code
  // (python3-cryptography) from what the service received, as the service
  // does: the method, the raw queue id, the device, the timestamp, the body.
  void conferirAssinatura(const PedidoAoServico& p, const std::string& fila) {
    EXPECT_EQ(p.cabecalho("X-Zerezi-Device"), "ap-1");
    EXPECT_EQ(p.cabecalho("X-Prompt-Queue-Pairing"), "par-1");
    EXPECT_EQ(p.cabecalho("X-Prompt-Queue-Timestamp"), std::to_string(kInstante));
    if (!fakes::motivoSemSeloIndependente().empty()) GTEST_SKIP() << fakes::motivoSemSeloIndependente();
    EXPECT_EQ(p.cabecalho("X-Prompt-Queue-Proof"),
              fakes::seloIndependente({"prova-do-pedido", "segredo-ç", p.metodo, fila,
                                       p.cabecalho("X-Zerezi-Device").value_or(""),
                                       p.cabecalho("X-Prompt-Queue-Timestamp").value_or(""), p.corpo}));
    EXPECT_EQ(campoDaConsulta(p.consulta, "device"), "ap-1");
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-9");
  }
  ServicoDeConta servico;
  ZiVidu conta{servico.endereco(), "chave-9"};
  std::function<std::int64_t()> relogioDoSistema;
};

TEST(ProvaDaFila, ProofMatchesKnownVectors) {
  // Computed once outside this code, with Python's hmac module and again with
  // OpenSSL:
  //   key = sha256(b"zerezi-executor-pairing/v1|" + "segredo-ç".encode()).digest()
  //   hmac.new(key, linha.encode(), hashlib.sha256).hexdigest()
  //   printf '%s' "$linha" | openssl dgst -sha256 -mac HMAC -macopt hexkey:<key in hex>
  // The last field of each line is the SHA-256 of the body ("" and {"texto":"olá ☕"}).
  const std::pair<const char*, const char*> casos[] = {
      {"zerezi-queue/v1|GET||ap-1|1700000000000|e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "165c9b8bf96923d32a4d1fb478bf3be3e06a53ccac6fa53d034c469819ba7ffd"},
      {"zerezi-queue/v1|POST|conv/1 ação|ap-1|1700000000123|"
       "48f1fcc20a167049dcc6782464cf8a40d0a6e6144035499bffd1ae35cfa8e7b3",
       "9032937d617ac1b2e25e5aa82322d5421bc1472726011eaec4c882ae67188ce4"},
  };
  for (const auto& [linha, prova] : casos) EXPECT_EQ(ZiVidu::_provaDaFila(linha, "segredo-ç"), prova) << linha;
  EXPECT_EQ(ZiVidu::_canonicoDaFila("POST", "conv/1 ação", "ap-1", "1700000000123", R"({"texto":"olá ☕"})"),
            casos[1].first);
  EXPECT_EQ(ZiVidu::_canonicoDaFila("GET", "", "ap-1", "1700000000000", ""), casos[0].first);
  EXPECT_EQ(sha256(R"({"texto":"olá ☕"})"), "48f1fcc20a167049dcc6782464cf8a40d0a6e6144035499bffd1ae35cfa8e7b3");
}

TEST_F(FilasTest, QueueListIsASignedGetWithoutBody) {
  json r = base::rodar(conta.filasPrompts("ap-1", "par-1", "segredo-ç"));
  EXPECT_EQ(r, json({{"ok", true}}));
  const auto& p = unico();
  EXPECT_EQ(p.metodo, "GET");
  EXPECT_EQ(p.caminho, "/zu/prompt-queues");
  EXPECT_TRUE(p.corpo.empty());
  EXPECT_FALSE(p.cabecalho("X-Prompt-Queue-Known"));
  // zerezi-queue/v1|GET||ap-1|1700000000000|<SHA-256 of "">, as pinned above.
  EXPECT_EQ(p.cabecalho("X-Prompt-Queue-Proof"), "165c9b8bf96923d32a4d1fb478bf3be3e06a53ccac6fa53d034c469819ba7ffd");
  conferirAssinatura(p, "");

  // Outside tests the timestamp is the wall clock, in milliseconds.
  ZiVidu::_relogioDaFila() = relogioDoSistema;
  servico.esquecerPedidos();
  base::rodar(conta.filasPrompts("ap-1", "par-1", "segredo-ç"));
  const std::string instante = unico().cabecalho("X-Prompt-Queue-Timestamp").value_or("");
  const gint64 agora = g_get_real_time() / 1000;
  ASSERT_FALSE(instante.empty());
  EXPECT_LE(std::stoll(instante), agora);
  EXPECT_GT(std::stoll(instante), agora - 60000);
}

TEST_F(FilasTest, QueueOperationSignsTheBodySentAndTheRawQueueId) {
  const std::string fila = "conv/1 ação";
  const json operacao = {{"tipo", "adicionar"}, {"texto", "olá ☕"}, {"a", 1}};
  base::rodar(conta.filaPrompts(fila, "ap-1", "par-1", "segredo-ç", operacao, {{"q1", 4}, {"q2", 9}}));
  const auto& p = unico();
  EXPECT_EQ(p.metodo, "POST");
  // Encoded on the wire (the server decodes it once), raw in the proof.
  EXPECT_EQ(p.caminho, "/zu/prompt-queues/" + fila);
  EXPECT_EQ(json::parse(p.corpo), operacao);
  EXPECT_EQ(json::parse(p.cabecalho("X-Prompt-Queue-Known").value_or("null")), json({{"q1", 4}, {"q2", 9}}));
  // The bytes the proof below was computed over.
  EXPECT_EQ(p.corpo, R"({"a":1,"texto":"olá ☕","tipo":"adicionar"})");
  conferirAssinatura(p, fila);

  // Reading one queue: a GET, no body, and no versions header when none are known.
  servico.esquecerPedidos();
  base::rodar(conta.filaPrompts("q9", "ap-1", "par-1", "segredo-ç"));
  EXPECT_EQ(unico().metodo, "GET");
  EXPECT_EQ(unico().caminho, "/zu/prompt-queues/q9");
  EXPECT_FALSE(unico().cabecalho("X-Prompt-Queue-Known"));
  conferirAssinatura(unico(), "q9");
}

TEST_F(FilasTest, OwnRouteKeepsTheSignatureAndTheDeviceQuery) {
  const json chaves = {{"chaves", {{"q1", "abc"}}}};
  ZiVidu::OpcoesDaFilaAssinada o;
  o.operacao = &chaves;
  o.rota = "/prompt-queue-keys";
  base::rodar(conta._pedirFilaAssinada("keys", "ap-1", "par-1", "segredo-ç", o));
  const auto& p = unico();
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.caminho, "/zu/prompt-queue-keys");
  EXPECT_EQ(p.corpo, R"({"chaves":{"q1":"abc"}})");
  // Key envelopes are signed as the queue "keys".
  conferirAssinatura(p, "keys");
}

TEST_F(FilasTest, RefusedProofReachesTheCaller) {
  servico.responder("GET", "/zu/prompt-queues",
                    RespostaDoServico{403, R"({"error":{"message":"Prova recusada","type":"prova_invalida"}})"});
  try {
    base::rodar(conta.filasPrompts("ap-1", "par-1", "errado"));
    ADD_FAILURE() << "no failure";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.tipo(), "prova_invalida");
  }
}

TEST_F(FilasTest, DeviceEndpointsAndPairingsSendTheirPathsHeadersAndBodies) {
  const std::string id = "x/y z";
  struct Caso {
    std::function<void(const ZiVidu&)> chamar;
    const char* metodo;
    std::string caminho;
    std::string corpo;
    bool comAparelho;
    const char* consulta;
  } casos[] = {
      {[&](const ZiVidu& z) { base::rodar(z.vinculoDaFila(id, "ap-1")); }, "GET", "/zu/prompt-queue-bindings/" + id,
       "", true, ""},
      {[](const ZiVidu& z) { base::rodar(z.aparelhosDaFila("ap-1")); }, "GET", "/zu/prompt-queue-devices", "", true,
       ""},
      {[](const ZiVidu& z) { base::rodar(z.chavesDaFila("ap 1&x")); }, "GET", "/zu/prompt-queue-keys", "", false,
       "device=ap+1%26x"},
      {[](const ZiVidu& z) { base::rodar(z.registrarChavePublicaDaFila("ap-1", "PUB")); }, "POST",
       "/zu/prompt-queue-devices", R"({"device_id":"ap-1","public_key":"PUB"})", true, ""},
      {[](const ZiVidu& z) { base::rodar(z.criarPareamentoDaFila("c-1", "ap-1")); }, "POST", "/zu/executor-pairings",
       R"({"conversation_id":"c-1","device_id":"ap-1"})", false, ""},
      {[&](const ZiVidu& z) { base::rodar(z.aceitarPareamentoExecutor("ap-1", id, "s")); }, "POST",
       "/zu/executor-pairings/" + id + "/accept", R"({"device_id":"ap-1","secret":"s"})", false, ""},
      {[&](const ZiVidu& z) { base::rodar(z.revogarPareamentoExecutor(id)); }, "DELETE",
       "/zu/executor-pairings/" + id, "", false, ""},
      {[&](const ZiVidu& z) { base::rodar(z.estadoPareamentoExecutor(id)); }, "GET", "/zu/executor-pairings/" + id,
       "", false, ""},
      {[&](const ZiVidu& z) { base::rodar(z.concluirTarefaExecutor("CT", true, "N", id, "P", "t?1#2")); }, "POST",
       "/zu/executor-pairings/" + id + "/tasks/t?1#2/complete",
       R"({"nonce":"N","ciphertext":"CT","proof":"P","failed":true})", false, ""},
      // The poll: the pairing one segment, the device and the proof query values, the bucket a decimal.
      {[&](const ZiVidu& z) { base::rodar(z.tarefasDoExecutor(id, "ap 1&x", 29000000, "ab12")); }, "GET",
       "/zu/executor-pairings/" + id + "/tasks", "", false, "bucket=29000000&device_id=ap+1%26x&proof=ab12"},
  };
  for (const auto& c : casos) {
    servico.esquecerPedidos();
    c.chamar(conta);
    const auto& p = unico();
    EXPECT_EQ(p.metodo, c.metodo) << c.caminho;
    EXPECT_EQ(p.caminho, c.caminho);
    EXPECT_EQ(p.corpo, c.corpo) << c.caminho;
    EXPECT_EQ(p.consulta, c.consulta) << c.caminho;
    if (c.comAparelho) {
      EXPECT_EQ(p.cabecalho("X-Zerezi-Device"), "ap-1") << c.caminho;
    }
  }
  EXPECT_EQ(servico.pedidos().back().cabecalho("X-Prompt-Queue-Proof"), std::nullopt);
}

} // namespace
} // namespace zerezi
