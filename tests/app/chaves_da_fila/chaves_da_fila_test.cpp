// The keys of a shared queue between the account's devices, on the fake
// service: the executor seals a pairing's keys to every other device's
// registered key and those devices open them; what a device refuses to keep;
// a conversation's binding and the creation of its pairing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "core/filas/estado_filas_prompts.hpp"
#include "rede/llm_exception.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/chaves_da_fila.hpp"
#include "sync/rotulos_da_fila.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/operacoes/apoio.hpp"

namespace {

using nlohmann::json;
using zerezi::Bytes;
using zerezi::ChavesDaFila;
using zerezi::EscopoDaChaveDaFila;

constexpr const char* kConta = "conta-ana";
constexpr const char* kEmail = "ana@x.com";
constexpr const char* kExecutor = "aparelho-executor";
constexpr const char* kOutro = "aparelho-outro";
constexpr const char* kPareamento = "pair-0123456789abcdef0123456789abcdef";
constexpr const char* kSegredo = "segredo-do-pareamento-0123456789abcdef";
constexpr const char* kOutroSegredo = "outro-segredo-do-pareamento-0123456789";
constexpr const char* kConteudo = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";
constexpr const char* kOutroConteudo = "ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1-f4CBgoM";
constexpr const char* kRemota = "remota-1";

std::string pareamentoNumero(int n) { return "pair-" + std::string(31, '0') + std::to_string(n); }

json segredoDoPar(const std::string& auth, const std::string& conteudo) {
  return {{"auth_secret", auth}, {"content_key", conteudo}};
}

class ChavesDaFilaTest : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    entrarNaConta();
    zerezi::ZuAccount a;
    a.id = kConta;
    a.email = kEmail;
    zerezi::sincronizacaoDaConta(*estado).conta = a;
    base::rodar(store->setContaLocal(kEmail));
    conversa = gravarRemota("Conversa da fila", kRemota, 1);
    zerezi::nucleo(*estado).current = conversa;
    expiraEm = agoraS() + 3600;
    atender();
  }

  // The service's side of both devices: registered keys, the announced
  // devices, the envelopes kept for this device, the bindings, the pairings.
  void atender() {
    servico.responder("POST", "/zu/prompt-queue-devices", [this](const fakes::PedidoAoServico& p) {
      auto corpo = json::parse(p.corpo);
      registradas[corpo.at("device_id").get<std::string>()] = corpo.at("public_key").get<std::string>();
      return responde(200, json::object());
    });
    servico.responder("GET", "/zu/prompt-queue-devices",
                      [this](const fakes::PedidoAoServico&) { return responde(200, {{"devices", anunciados}}); });
    servico.responder("GET", "/zu/prompt-queue-keys",
                      [this](const fakes::PedidoAoServico&) { return responde(200, {{"keys", paraMim}}); });
    servico.responder("POST", "/zu/prompt-queue-keys", [this](const fakes::PedidoAoServico& p) {
      entregues.push_back(json::parse(p.corpo));
      return responde(200, json::object());
    });
    servico.responder("POST", "/zu/executor-pairings", [this](const fakes::PedidoAoServico& p) {
      criacoes.push_back(json::parse(p.corpo));
      return responde(200, {{"id", kPareamento}, {"secret", kSegredo}});
    });
    servico.responder("POST", std::string("/zu/executor-pairings/") + kPareamento + "/accept",
                      [this](const fakes::PedidoAoServico& p) {
                        const auto corpo = json::parse(p.corpo);
                        const auto remota = criacoes.back().at("conversation_id").get<std::string>();
                        vinculos[remota] = vinculo(remota, kPareamento, corpo.at("device_id").get<std::string>());
                        return responde(200, {{"state", "accepted"}, {"expires_at", expiraEm}});
                      });
    servico.responderOutros([this](const fakes::PedidoAoServico& p) {
      const std::string prefixo = "/zu/prompt-queue-bindings/";
      if (p.metodo == "GET" && p.caminho.starts_with(prefixo)) {
        if (aoLerVinculo) aoLerVinculo();
        auto it = vinculos.find(p.caminho.substr(prefixo.size()));
        if (it != vinculos.end()) return responde(200, it->second);
      }
      return responde(404, {{"error", {{"message", "não encontrado"}}}});
    });
  }

  json vinculo(const std::string& remota, const std::string& pareamento, const std::string& executor) const {
    return {{"conversation_id", remota}, {"pairing_id", pareamento}, {"executor_id", executor},
            {"expires_at", expiraEm},    {"has_items", false},        {"has_work", false},
            {"paused", false}};
  }

  static std::int64_t agoraS() { return g_get_real_time() / 1000000; }
  zerezi::FilasDoEstado& filas() { return zerezi::filasDoEstado(*estado); }
  zerezi::EstadoFilasPrompts& estadoFilas() { return filas().estadoFilas; }

  // This process plays one device at a time; a device starts with a fresh
  // queue state of its own.
  void comoAparelho(const std::string& id) {
    base::rodar(store->setIdAparelho(id));
    estadoFilas().limpar();
  }
  void sincronizar() { base::rodar(filas()._sincronizarChavesDaFila()); }
  // The next run as if 10 s had passed.
  void outraRodada() {
    estadoFilas().ultimaSincronizacaoDeChaves = 0;
    sincronizar();
  }
  // A device's first run makes its key and registers it.
  Bytes registrar(const std::string& id) {
    comoAparelho(id);
    sincronizar();
    return ChavesDaFila::deB64(registradas.at(id));
  }
  json anuncio(const std::string& id) const {
    const auto& publica = registradas.at(id);
    return {{"device_id", id},
            {"public_key", publica},
            {"public_key_digest", ChavesDaFila::digestPublica(ChavesDaFila::deB64(publica))}};
  }

  // The other device has registered its key; this one executes the pairing.
  Bytes executorDianteDoOutro() {
    const Bytes publica = registrar(kOutro);
    comoAparelho(kExecutor);
    guardarPar(kPareamento, kSegredo, kConteudo);
    vinculos[kRemota] = vinculo(kRemota, kPareamento, kExecutor);
    anunciados = json::array({anuncio(kOutro)});
    return publica;
  }

  void guardarPar(const std::string& pareamento, const std::string& segredo, const std::string& conteudo) {
    base::rodar(store->salvarCanalDaFila(pareamento, segredo, expiraEm));
    base::rodar(store->salvarConteudoDaFila(pareamento, conteudo));
  }
  // Another device holds none of the executor's secrets.
  void esquecerSegredosDaFila() {
    std::erase_if(cofre->segredos, [](const auto& par) {
      return par.first.starts_with("prompt_queue_auth_") || par.first.starts_with("prompt_queue_content_");
    });
  }
  std::optional<std::string> conteudoGuardado(const std::string& pareamento) {
    return base::rodar(store->lerConteudoDaFila(pareamento));
  }
  std::optional<zerezi::Canal> canalGuardado(const std::string& pareamento) {
    for (auto& c : base::rodar(store->canaisFilaPrompts()))
      if (c.id == pareamento) return c;
    return std::nullopt;
  }
  std::size_t pedidosA(const std::string& metodo, const std::string& caminho) const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == metodo && p.caminho == caminho;
    return n;
  }

  // An envelope as the executor seals it for `publica`.
  json selado(const Bytes& publica, const EscopoDaChaveDaFila& escopo, const json& segredo) const {
    return ChavesDaFila::selar(escopo, publica, segredo.dump());
  }
  EscopoDaChaveDaFila escopoDoOutro(const Bytes& publica, const std::string& remota = kRemota,
                                    const std::string& pareamento = kPareamento) const {
    return EscopoDaChaveDaFila(kConta, kOutro, remota, pareamento, expiraEm * 1000, ChavesDaFila::digestPublica(publica));
  }

  zerezi::Conversation conversa{"", "", "", "", "", 0, 0};
  std::int64_t expiraEm = 0;
  std::map<std::string, std::string> registradas;
  json anunciados = json::array();
  json paraMim = json::array();
  std::vector<json> entregues;
  std::vector<json> criacoes;
  std::map<std::string, json> vinculos;
  std::function<void()> aoLerVinculo;
};

TEST_F(ChavesDaFilaTest, TheExecutorSealsThePairingToTheOtherDeviceWhichOpensAndKeepsIt) {
  const Bytes publicaDoOutro = executorDianteDoOutro();
  sincronizar();

  ASSERT_EQ(entregues.size(), 1u);
  const json envelope = entregues[0];
  const std::string digest = ChavesDaFila::digestPublica(publicaDoOutro);
  EXPECT_EQ(envelope["protocol"], 1);
  EXPECT_EQ(envelope["account_id"], kConta);
  EXPECT_EQ(envelope["device_id"], kOutro);
  EXPECT_EQ(envelope["conversation_id"], kRemota);
  EXPECT_EQ(envelope["pairing_id"], kPareamento);
  EXPECT_EQ(envelope["expires_at_ms"], expiraEm * 1000);
  EXPECT_EQ(envelope["public_key_digest"], digest);
  EXPECT_EQ(envelope["op_id"], zerezi::Store::hash(std::string(kPareamento) + "|" + kOutro + "|" + digest + "|" +
                                                   std::to_string(expiraEm * 1000)));
  const auto& post = servico.pedidos().back();
  ASSERT_EQ(post.caminho, "/zu/prompt-queue-keys");
  EXPECT_EQ(post.cabecalho("X-Prompt-Queue-Pairing"), kPareamento);
  // Signed under the pairing's own secret, over the body as sent.
  const std::string canonico = std::string(zerezi::rotulos_da_fila::kItem) + "POST|keys|" + kExecutor + "|" +
                               post.cabecalho("X-Prompt-Queue-Timestamp").value_or("") + "|" +
                               zerezi::Store::hash(post.corpo);
  EXPECT_EQ(post.cabecalho("X-Prompt-Queue-Proof"), zerezi::CanalExecutorCrypto::prova(canonico, kSegredo));
  EXPECT_NE(post.consulta.find(std::string("device=") + kExecutor), std::string::npos);
  EXPECT_EQ(post.corpo.find(kSegredo), std::string::npos);
  EXPECT_EQ(post.corpo.find(kConteudo), std::string::npos);

  // The other device, which never held the pairing, gets it from the envelope.
  esquecerSegredosDaFila();
  comoAparelho(kOutro);
  zerezi::nucleo(*estado).current.reset();
  paraMim = json::array({envelope});
  sincronizar();
  EXPECT_EQ(conteudoGuardado(kPareamento), kConteudo);
  auto canal = canalGuardado(kPareamento);
  ASSERT_TRUE(canal);
  EXPECT_EQ(canal->segredo, kSegredo);
  EXPECT_EQ(canal->expiraEm, expiraEm);
  EXPECT_EQ(entregues.size(), 1u); // it is not the executor

  // An envelope opened once is not looked at again in this generation.
  const auto leituras = pedidosA("GET", std::string("/zu/prompt-queue-bindings/") + kRemota);
  outraRodada();
  EXPECT_EQ(pedidosA("GET", std::string("/zu/prompt-queue-bindings/") + kRemota), leituras);
}

TEST_F(ChavesDaFilaTest, EachPairingDeviceDigestAndExpiryIsDeliveredOncePerGeneration) {
  executorDianteDoOutro();
  sincronizar();
  ASSERT_EQ(entregues.size(), 1u);

  outraRodada();
  EXPECT_EQ(entregues.size(), 1u);

  // A longer binding is a new delivery, and the executor's channel follows it.
  vinculos[kRemota]["expires_at"] = expiraEm + 600;
  outraRodada();
  ASSERT_EQ(entregues.size(), 2u);
  EXPECT_EQ(entregues[1]["expires_at_ms"], (expiraEm + 600) * 1000);
  EXPECT_EQ(canalGuardado(kPareamento)->expiraEm, expiraEm + 600);

  estadoFilas().limpar();
  sincronizar();
  EXPECT_EQ(entregues.size(), 3u);
}

TEST_F(ChavesDaFilaTest, ARunWithin10sOfTheLastDoesNothing) {
  comoAparelho(kExecutor);
  sincronizar();
  const auto pedidos = servico.pedidos().size();
  ASSERT_GT(pedidos, 0u);
  EXPECT_GT(estadoFilas().ultimaSincronizacaoDeChaves, 0);
  EXPECT_FALSE(estadoFilas().sincronizandoChaves);

  sincronizar();
  EXPECT_EQ(servico.pedidos().size(), pedidos);

  estadoFilas().ultimaSincronizacaoDeChaves -= 10000;
  sincronizar();
  EXPECT_GT(servico.pedidos().size(), pedidos);
}

TEST_F(ChavesDaFilaTest, ARunThatWentStaleWhileItWaitedStoresNothing) {
  const Bytes publica = registrar(kOutro);
  vinculos[kRemota] = vinculo(kRemota, kPareamento, kExecutor);
  struct Caso {
    const char* nome;
    std::function<void()> mudar;
    std::function<void()> desfazer;
  };
  const std::vector<Caso> casos = {
      {"a reset of the queue state", [this] { estadoFilas().limpar(); }, [] {}},
      {"another account", [this] { zerezi::sincronizacaoDaConta(*estado).conta->id = "conta-bia"; },
       [this] { zerezi::sincronizacaoDaConta(*estado).conta->id = kConta; }},
      {"another owner", [this] { base::disparar(store->setContaLocal("bia@x.com"), "troca de dono"); },
       [this] { base::rodar(store->setContaLocal(kEmail)); }},
  };
  for (const auto& caso : casos) {
    comoAparelho(kOutro);
    paraMim = json::array({selado(publica, escopoDoOutro(publica), segredoDoPar(kSegredo, kConteudo))});
    aoLerVinculo = caso.mudar;
    sincronizar();
    aoLerVinculo = nullptr;
    caso.desfazer();
    EXPECT_FALSE(conteudoGuardado(kPareamento)) << caso.nome;
    EXPECT_FALSE(canalGuardado(kPareamento)) << caso.nome;
    EXPECT_TRUE(estadoFilas().envelopesAbertos.empty()) << caso.nome;
  }
}

TEST_F(ChavesDaFilaTest, AnEnvelopeThatDoesNotBelongHereIsSkippedAndTheOthersStillOpen) {
  const Bytes publica = registrar(kOutro);
  const Bytes terceira = ChavesDaFila::novoPar().publica;
  const auto digest = ChavesDaFila::digestPublica(publica);
  const auto bom = segredoDoPar(kSegredo, kConteudo);
  struct Caso {
    const char* nome;
    std::function<json(const std::string& remota, const std::string& pareamento)> envelope;
    bool guarda = false;
    std::string pareamentoDoVinculo; // empty: the envelope's
  };
  const std::vector<Caso> casos = {
      {"for another device",
       [&](const std::string& r, const std::string& p) {
         return selado(publica, EscopoDaChaveDaFila(kConta, "aparelho-terceiro", r, p, expiraEm * 1000, digest), bom);
       }},
      {"for another key",
       [&](const std::string& r, const std::string& p) {
         const EscopoDaChaveDaFila e(kConta, kOutro, r, p, expiraEm * 1000, ChavesDaFila::digestPublica(terceira));
         return selado(terceira, e, bom);
       }},
      {"for another account",
       [&](const std::string& r, const std::string& p) {
         return selado(publica, EscopoDaChaveDaFila("conta-bia", kOutro, r, p, expiraEm * 1000, digest), bom);
       }},
      {"past the binding's expiry",
       [&](const std::string& r, const std::string& p) {
         return selado(publica, EscopoDaChaveDaFila(kConta, kOutro, r, p, (expiraEm + 1) * 1000, digest), bom);
       }},
      {"with the auth secret equal to the content key",
       [&](const std::string& r, const std::string& p) {
         return selado(publica, escopoDoOutro(publica, r, p), segredoDoPar(kConteudo, kConteudo));
       }},
      {"of a pairing the binding does not name",
       [&](const std::string& r, const std::string& p) { return selado(publica, escopoDoOutro(publica, r, p), bom); },
       false, pareamentoNumero(9)},
      {"for this device", [&](const std::string& r, const std::string& p) {
         return selado(publica, escopoDoOutro(publica, r, p), bom);
       }, true},
  };
  comoAparelho(kOutro);
  zerezi::nucleo(*estado).current.reset();
  paraMim = json::array({"não é um envelope", json::object()});
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const std::string remota = "remota-caso-" + std::to_string(i);
    const std::string pareamento = pareamentoNumero(int(i));
    const auto& doVinculo = casos[i].pareamentoDoVinculo;
    vinculos[remota] = vinculo(remota, doVinculo.empty() ? pareamento : doVinculo, kExecutor);
    paraMim.push_back(casos[i].envelope(remota, pareamento));
  }
  sincronizar();
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const std::string pareamento = pareamentoNumero(int(i));
    EXPECT_EQ(conteudoGuardado(pareamento).has_value(), casos[i].guarda) << casos[i].nome;
    EXPECT_EQ(canalGuardado(pareamento).has_value(), casos[i].guarda) << casos[i].nome;
  }
}

TEST_F(ChavesDaFilaTest, AReceivedKeyNeverReplacesTheKeysOfAPairingHeldHere) {
  const Bytes publica = registrar(kOutro);
  vinculos[kRemota] = vinculo(kRemota, kPareamento, kExecutor);
  zerezi::nucleo(*estado).current.reset();
  struct Caso {
    const char* nome;
    std::optional<std::string> segredoAqui;
    std::optional<std::string> conteudoAqui;
    std::string segredoRecebido;
    std::string conteudoRecebido;
    bool recusa;
  };
  const std::vector<Caso> casos = {
      {"another content key", kSegredo, kConteudo, kSegredo, kOutroConteudo, true},
      {"another auth secret", kSegredo, kConteudo, kOutroSegredo, kConteudo, true},
      {"another content key with no channel here", std::nullopt, kConteudo, kSegredo, kOutroConteudo, true},
      {"the same keys", kSegredo, kConteudo, kSegredo, kConteudo, false},
      {"the same content key with no channel here", std::nullopt, kConteudo, kSegredo, kConteudo, false},
  };
  std::size_t recusas = 0;
  for (const auto& caso : casos) {
    esquecerSegredosDaFila();
    comoAparelho(kOutro);
    if (caso.segredoAqui) base::rodar(store->salvarCanalDaFila(kPareamento, *caso.segredoAqui, expiraEm));
    if (caso.conteudoAqui) base::rodar(store->salvarConteudoDaFila(kPareamento, *caso.conteudoAqui));
    paraMim = json::array(
        {selado(publica, escopoDoOutro(publica), segredoDoPar(caso.segredoRecebido, caso.conteudoRecebido))});
    sincronizar();
    outraRodada(); // refused once, not again every run

    EXPECT_EQ(conteudoGuardado(kPareamento), caso.conteudoAqui) << caso.nome;
    const auto canal = canalGuardado(kPareamento);
    ASSERT_TRUE(canal || caso.recusa) << caso.nome;
    if (caso.recusa) {
      EXPECT_EQ(canal ? std::optional(canal->segredo) : std::nullopt, caso.segredoAqui) << caso.nome;
    } else {
      EXPECT_EQ(canal->segredo, caso.segredoRecebido) << caso.nome;
    }
    recusas += caso.recusa;
    const auto linhas = eventos("fila_chave_recusada");
    ASSERT_EQ(linhas.size(), recusas) << caso.nome;
    for (const auto& linha : linhas) {
      const auto texto = linha.dump();
      for (const char* segredo : {kSegredo, kOutroSegredo, kConteudo, kOutroConteudo})
        EXPECT_EQ(texto.find(segredo), std::string::npos) << caso.nome;
    }
  }
}

TEST_F(ChavesDaFilaTest, OneBrokenDeviceKeyDoesNotKeepTheKeysFromTheOthers) {
  executorDianteDoOutro();
  const Bytes zeros(32, 0);
  anunciados = json::array({
      {{"device_id", "nao-base64"}, {"public_key", "não é base64!"}, {"public_key_digest", std::string(64, 'a')}},
      {{"device_id", "curta"}, {"public_key", ChavesDaFila::b64(Bytes(31, 7))}, {"public_key_digest", std::string(64, 'a')}},
      {{"device_id", "zerada"},
       {"public_key", ChavesDaFila::b64(zeros)},
       {"public_key_digest", zerezi::Store::hash(std::string(32, '\0'))}},
      {{"device_id", "numero"}, {"public_key", 42}},
      {{"device_id", "digest-errado"}, {"public_key", registradas.at(kOutro)}, {"public_key_digest", std::string(64, '0')}},
      anuncio(kOutro),
  });
  sincronizar();
  ASSERT_EQ(entregues.size(), 1u);
  EXPECT_EQ(entregues[0]["device_id"], kOutro);
  EXPECT_GT(estadoFilas().ultimaSincronizacaoDeChaves, 0);
}

// Conversations are listed newest first and these tie, so a refused binding
// stands on both sides of the sound one.
TEST_F(ChavesDaFilaTest, ABindingTheSealRefusesIsSkippedAndSaidWhileTheOthersGetTheirKeys) {
  executorDianteDoOutro();
  const std::int64_t semana = 7 * 24 * 3600;
  struct Caso {
    const char* nome;
    std::string remota;
    std::int64_t expiraEm;
    bool entrega;
  };
  const std::vector<Caso> casos = {
      {"expired", "remota-vencida", agoraS() - 60, false},
      {"sound", "remota-boa", agoraS() + 3600, true},
      {"more than a week ahead", "remota-distante", agoraS() + semana + 3600, false},
  };
  zerezi::nucleo(*estado).current.reset();
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const auto c = gravarRemota(casos[i].nome, casos[i].remota, 1);
    const std::string pareamento = pareamentoNumero(int(i) + 1);
    guardarPar(pareamento, kSegredo, kConteudo);
    vinculos[casos[i].remota] = vinculo(casos[i].remota, pareamento, kExecutor);
    vinculos[casos[i].remota]["expires_at"] = casos[i].expiraEm;
    // A conversation with prompts waiting here is one whose keys are needed.
    filas().filas[c.id()] = {zerezi::Message("q" + std::to_string(i), c.id(), "user",
                                             {zerezi::ContentPart::text("oi")}, 1, 1)};
  }
  sincronizar();
  outraRodada();

  ASSERT_EQ(entregues.size(), 1u);
  EXPECT_EQ(entregues[0]["conversation_id"], "remota-boa");
  EXPECT_GT(estadoFilas().ultimaSincronizacaoDeChaves, 0);
  const auto linhas = eventos("fila_chave_nao_selada");
  ASSERT_EQ(linhas.size(), 2u) << "each refused binding is said once, not on every run";
  std::set<std::string> ditas;
  for (const auto& linha : linhas) {
    const std::string texto = linha.dump();
    for (const char* segredo : {kSegredo, kConteudo}) EXPECT_EQ(texto.find(segredo), std::string::npos);
    for (const auto& c : casos)
      if (!c.entrega && texto.find(c.remota) != std::string::npos) ditas.insert(c.remota);
  }
  EXPECT_EQ(ditas, (std::set<std::string>{"remota-vencida", "remota-distante"}));

  // Once the far binding comes within the week, its keys go.
  vinculos["remota-distante"]["expires_at"] = agoraS() + 3600;
  outraRodada();
  ASSERT_EQ(entregues.size(), 2u);
  EXPECT_EQ(entregues[1]["conversation_id"], "remota-distante");
}

TEST_F(ChavesDaFilaTest, TheBindingIsReadAndAMissingOneCreatedOrMadeMandatory) {
  struct Caso {
    const char* nome;
    bool criar;
    bool noServico = false;
    bool conhecido = false;
    bool salvo = false;
    bool cria = false;
    bool obrigatoria = false;
  };
  const std::vector<Caso> casos = {
      {"creation allowed", true, false, false, false, true, false},
      {"creation not allowed", false},
      {"a binding on the service", false, true},
      {"a binding known here", true, false, true, false, false, true},
      {"a stored queue state", true, false, false, true, false, true},
  };
  int n = 0;
  for (const auto& caso : casos) {
    const std::string remota = "remota-vinculo-" + std::to_string(++n);
    auto c = gravarRemota(caso.nome, remota, 1);
    comoAparelho(kExecutor);
    sincronizar(); // a run just ended: only a new pairing runs the next one at once
    esquecerSegredosDaFila();
    criacoes.clear();
    if (caso.noServico) vinculos[remota] = vinculo(remota, kPareamento, kExecutor);
    if (caso.conhecido) estadoFilas().vinculos[c.id()] = vinculo(remota, kPareamento, kExecutor);
    if (caso.salvo) base::rodar(store->salvarFilaPrompts(c.id(), R"({"snapshot":{}})"));
    const auto registros = pedidosA("POST", "/zu/prompt-queue-devices");

    zerezi::ZiVidu cliente(servico.endereco(), "chave-1");
    base::rodar(filas()._prepararVinculoDaFila(c, cliente, kExecutor, [] { return true; }, caso.criar));

    EXPECT_EQ(criacoes.size(), caso.cria ? 1u : 0u) << caso.nome;
    EXPECT_EQ(estadoFilas().filasObrigatorias.contains(c.id()), caso.obrigatoria) << caso.nome;
    const bool comVinculo = caso.cria || caso.noServico || caso.conhecido;
    EXPECT_EQ(estadoFilas().vinculos.contains(c.id()), comVinculo) << caso.nome;
    if (caso.cria) {
      EXPECT_EQ(criacoes[0], json({{"conversation_id", remota}, {"device_id", kExecutor}})) << caso.nome;
      auto canal = canalGuardado(kPareamento);
      ASSERT_TRUE(canal) << caso.nome;
      EXPECT_EQ(canal->segredo, kSegredo);
      EXPECT_EQ(canal->expiraEm, expiraEm);
      EXPECT_EQ(estadoFilas().vinculos.at(c.id())["executor_id"], kExecutor);
      EXPECT_EQ(pedidosA("POST", "/zu/prompt-queue-devices"), registros + 1) << caso.nome;
    } else {
      EXPECT_FALSE(canalGuardado(kPareamento)) << caso.nome;
      EXPECT_EQ(pedidosA("POST", "/zu/prompt-queue-devices"), registros) << caso.nome;
    }
  }
}

TEST_F(ChavesDaFilaTest, ALate404ReachesTheCallerAndAConversationNotOnTheServiceIsLeftAlone) {
  comoAparelho(kExecutor);
  zerezi::ZiVidu cliente(servico.endereco(), "chave-1");
  EXPECT_THROW(base::rodar(filas()._prepararVinculoDaFila(conversa, cliente, kExecutor, [] { return false; }, true)),
               zerezi::LlmException);
  EXPECT_TRUE(criacoes.empty());

  auto local = gravarConversa("Só aqui", 1000);
  servico.esquecerPedidos();
  base::rodar(filas()._prepararVinculoDaFila(local, cliente, kExecutor, [] { return true; }, true));
  EXPECT_TRUE(servico.pedidos().empty());
}

} // namespace
