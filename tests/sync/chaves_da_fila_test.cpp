// The queue-key envelopes against an independent implementation
// (python3-cryptography), both ways, and the boundaries of a scope, an
// envelope and the base64url text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sync/chaves_da_fila.hpp"
#include "sync/primitivas_cripto.hpp"
#include "tests/fakes/selo_do_canal.hpp"

namespace zerezi {
namespace {

using fakes::seloIndependente;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::int64_t kAgoraUs = 1'800'000'000'000'000;
constexpr std::int64_t kSeteDiasUs = 604'800'000'000;
const std::string kSegredo = R"({"auth_secret":"a-0123456789abcdef0123456789abcdef","content_key":"k"})";

Bytes bytesDe(std::string_view s) { return Bytes(s.begin(), s.end()); }

EscopoDaChaveDaFila escopoPara(const Bytes& publica, std::string conversa = "conv-ç ☕ 1",
                               std::int64_t expiraEmMs = kAgoraUs / 1000 + 3'600'000) {
  return EscopoDaChaveDaFila("conta-1", "aparelho-2", std::move(conversa), "pair-0123456789abcdef0123456789abcdef",
                             expiraEmMs, ChavesDaFila::digestPublica(publica));
}

json escopoParaPython(const EscopoDaChaveDaFila& e) {
  json j = json(e.metadados());
  j.erase("protocol");
  return j;
}

class ChavesDaFilaTest : public ::testing::Test {
protected:
  void SetUp() override {
    relogio = ChavesDaFila::_relogio();
    ChavesDaFila::_relogio() = [] { return kAgoraUs; };
  }
  void TearDown() override { ChavesDaFila::_relogio() = relogio; }
  void semPython() {
    if (!fakes::motivoSemSeloIndependente().empty()) GTEST_SKIP() << fakes::motivoSemSeloIndependente();
  }
  std::function<std::int64_t()> relogio;
  ParDeChaves meu = ChavesDaFila::novoPar();
};

TEST_F(ChavesDaFilaTest, EnvelopesOpenOnTheOtherSideBothWays) {
  semPython();
  const auto deles = json::parse(seloIndependente({"par"}));
  const Bytes publicaDeles = ChavesDaFila::deB64(deles["publica"].get<std::string>());
  // Ids at their longest and far from ASCII: the scope's JSON must be byte for byte the other side's.
  for (const std::string& conversa : {std::string("conv-ç ☕ 1"), std::string(), std::string("x\"y\\z/")}) {
    std::string id = conversa;
    if (id.empty())
      for (int i = 0; i < 150; ++i) id += "☕";
    const auto escopo = escopoPara(publicaDeles, id);
    const auto envelope = ChavesDaFila::selar(escopo, publicaDeles, kSegredo);
    EXPECT_EQ(envelope["protocol"], 1);
    EXPECT_EQ(envelope["expires_at_ms"], escopo.expiraEmMs());
    EXPECT_EQ(seloIndependente({"abrir-chave", escopoParaPython(escopo).dump(), envelope.dump(),
                                deles["privada"].get<std::string>()}),
              kSegredo)
        << id;

    const auto meuEscopo = escopoPara(meu.publica, id);
    const auto doOutroLado = json::parse(
        seloIndependente({"selar-chave", escopoParaPython(meuEscopo).dump(), ChavesDaFila::b64(meu.publica), kSegredo}));
    EXPECT_EQ(ChavesDaFila::abrir(meuEscopo, doOutroLado, meu.privada), kSegredo) << id;
    // Bound to its scope: another conversation does not open it.
    json outro = doOutroLado;
    outro["conversation_id"] = "outra";
    EXPECT_THROW(ChavesDaFila::abrir(escopoPara(meu.publica, "outra"), outro, meu.privada), ChaveDaFilaInvalida);
  }
}

TEST_F(ChavesDaFilaTest, KeysAndSecretsHaveTheirForms) {
  semPython();
  EXPECT_EQ(meu.privada.size(), 32u);
  EXPECT_EQ(ChavesDaFila::publicaDe(meu.privada), meu.publica);
  const auto deles = json::parse(seloIndependente({"par"}));
  EXPECT_EQ(ChavesDaFila::b64(ChavesDaFila::publicaDe(ChavesDaFila::deB64(deles["privada"].get<std::string>()))),
            deles["publica"].get<std::string>());
  EXPECT_EQ(ChavesDaFila::digestPublica(meu.publica),
            primitivas::hex(primitivas::sha256(std::string(meu.publica.begin(), meu.publica.end()))));
  const auto segredo = ChavesDaFila::novoSegredo();
  EXPECT_EQ(segredo.size(), 43u);
  EXPECT_EQ(ChavesDaFila::deB64(segredo).size(), 32u);
  EXPECT_NE(ChavesDaFila::novoSegredo(), segredo);

  EXPECT_THROW(ChavesDaFila::publicaDe(Bytes(31, 1)), ChaveDaFilaInvalida);
  EXPECT_THROW(ChavesDaFila::digestPublica(Bytes(32, 0)), ChaveDaFilaInvalida);
  EXPECT_THROW(ChavesDaFila::digestPublica(Bytes(33, 1)), ChaveDaFilaInvalida);
  // A public key of small order gives an all-zero shared secret.
  EXPECT_THROW(ChavesDaFila::_derivar(meu, Bytes(32, 0), escopoPara(meu.publica)), ChaveDaFilaInvalida);
  EXPECT_THROW(ChavesDaFila::_derivar(meu, Bytes(31, 9), escopoPara(meu.publica)), ChaveDaFilaInvalida);
  EXPECT_EQ(ChavesDaFila::_derivar(meu, meu.publica, escopoPara(meu.publica)).size(), 32u);
}

TEST_F(ChavesDaFilaTest, Base64UrlWithoutPaddingAndItsStrictReading) {
  struct Caso {
    std::string texto;
    std::optional<std::string> bytes;
  } casos[] = {
      {"QQ", "A"},      {"QQ=", "A"},        {"QQ==", "A"},      {"QQ===", std::nullopt}, {"QUI", "AB"},
      {"QUI=", "AB"},   {"QUJD", "ABC"},     {"QUJD=", std::nullopt}, {"-_-_", "\xfb\xff\xbf"},
      {"+_-_", std::nullopt}, {"-_/_", std::nullopt}, {"Q", std::nullopt}, {"", std::nullopt},
      {"Q=Q=", std::nullopt}, {"QQ ", std::nullopt},
  };
  for (const auto& c : casos) {
    if (c.bytes) {
      EXPECT_EQ(ChavesDaFila::deB64(c.texto), bytesDe(*c.bytes)) << c.texto;
    } else {
      EXPECT_THROW(ChavesDaFila::deB64(c.texto), ChaveDaFilaInvalida) << c.texto;
    }
  }
  std::string todos;
  for (int i = 0; i < 256; ++i) todos.push_back(static_cast<char>(i));
  for (std::size_t n = 0; n <= 5; ++n) {
    const auto texto = ChavesDaFila::b64(std::string_view(todos).substr(250, n));
    EXPECT_EQ(texto.find_first_of("+/="), std::string::npos);
    if (n) {
      EXPECT_EQ(ChavesDaFila::deB64(texto), bytesDe(todos.substr(250, n)));
    }
  }
  EXPECT_EQ(ChavesDaFila::deB64(ChavesDaFila::b64(todos)), bytesDe(todos));
}

TEST_F(ChavesDaFilaTest, ScopeValidationBoundaries) {
  const std::string digest = ChavesDaFila::digestPublica(meu.publica);
  const std::int64_t daquiASeteDiasMs = (kAgoraUs + kSeteDiasUs) / 1000;
  std::string emojis;
  for (int i = 0; i < 75; ++i) emojis += "😀"; // two UTF-16 units each
  struct Caso {
    const char* nome;
    std::string conta = "conta-1";
    std::string aparelho = "aparelho-2";
    std::int64_t expiraEmMs = (kAgoraUs / 1000) + 60'000;
    std::string digest;
    std::int64_t agoraUs = kAgoraUs;
    bool valido = true;
  } casos[] = {
      {.nome = "válido", .digest = digest},
      {.nome = "sete dias exatos", .expiraEmMs = daquiASeteDiasMs, .digest = digest},
      {.nome = "sete dias e 1 µs", .expiraEmMs = daquiASeteDiasMs, .digest = digest, .agoraUs = kAgoraUs - 1,
       .valido = false},
      {.nome = "vence agora", .expiraEmMs = kAgoraUs / 1000, .digest = digest, .valido = false},
      {.nome = "já venceu", .expiraEmMs = kAgoraUs / 1000 - 1, .digest = digest, .valido = false},
      {.nome = "1 µs antes de vencer", .expiraEmMs = kAgoraUs / 1000, .digest = digest, .agoraUs = kAgoraUs - 1},
      {.nome = "id de 150", .conta = std::string(150, 'c'), .digest = digest},
      {.nome = "id de 151", .conta = std::string(151, 'c'), .digest = digest, .valido = false},
      {.nome = "150 unidades UTF-16", .conta = emojis, .digest = digest},
      {.nome = "151 unidades UTF-16", .conta = emojis + "c", .digest = digest, .valido = false},
      {.nome = "id vazio", .aparelho = "", .digest = digest, .valido = false},
      {.nome = "tab no id", .aparelho = "apa\trelho", .digest = digest, .valido = false},
      {.nome = "U+001F no id", .aparelho = "apa\x1frelho", .digest = digest, .valido = false},
      {.nome = "UTF-8 inválido", .aparelho = "apa\xffrelho", .digest = digest, .valido = false},
      {.nome = "digest maiúsculo", .digest = std::string(64, 'A'), .valido = false},
      {.nome = "digest de 63", .digest = digest.substr(1), .valido = false},
  };
  for (const auto& c : casos) {
    const EscopoDaChaveDaFila e(c.conta, c.aparelho, "conv", "pair-1", c.expiraEmMs, c.digest);
    if (c.valido) {
      EXPECT_NO_THROW(e._validar(c.agoraUs)) << c.nome;
    } else {
      EXPECT_THROW(e._validar(c.agoraUs), ChaveDaFilaInvalida) << c.nome;
    }
  }
  // The scope as it goes on the wire, keys in order.
  const EscopoDaChaveDaFila e("a", "d", "c", "p", 1234, digest);
  EXPECT_EQ(e.metadados().dump(), R"({"protocol":1,"account_id":"a","device_id":"d","conversation_id":"c",)"
                                  R"("pairing_id":"p","expires_at_ms":1234,"public_key_digest":")" +
                                      digest + R"("})");
  EXPECT_EQ(e.autenticacao(), R"(["zerezi-prompt-queue-key/v1","a","d","c","p",1234,")" + digest + R"("])");
}

TEST_F(ChavesDaFilaTest, SealAndOpenRefuseWhatIsOutsideTheirBounds) {
  const auto escopo = escopoPara(meu.publica);
  const auto valido = ChavesDaFila::selar(escopo, meu.publica, kSegredo);
  ASSERT_EQ(ChavesDaFila::abrir(escopo, json(valido), meu.privada), kSegredo);
  const auto outro = ChavesDaFila::novoPar();
  auto comEnvelope = [&](std::string texto) {
    json j = json(valido);
    j["envelope"] = std::move(texto);
    return j;
  };
  auto comCampo = [&](const char* chave, json valor) {
    json j = json(valido);
    j[chave] = std::move(valor);
    return j;
  };
  const std::string selo = valido["envelope"].get<std::string>();
  struct Caso {
    const char* nome;
    std::function<void()> chamar;
  } recusas[] = {
      {"segredo de 31", [&] { ChavesDaFila::selar(escopo, meu.publica, std::string(31, 's')); }},
      {"segredo de 513", [&] { ChavesDaFila::selar(escopo, meu.publica, std::string(513, 's')); }},
      {"digest do destino diferente", [&] { ChavesDaFila::selar(escopo, outro.publica, kSegredo); }},
      {"escopo vencido ao selar",
       [&] { ChavesDaFila::selar(escopoPara(meu.publica, "c", kAgoraUs / 1000), meu.publica, kSegredo); }},
      {"protocol 2", [&] { ChavesDaFila::abrir(escopo, comCampo("protocol", 2), meu.privada); }},
      {"protocol em texto", [&] { ChavesDaFila::abrir(escopo, comCampo("protocol", "1"), meu.privada); }},
      {"protocol 1.0", [&] { ChavesDaFila::abrir(escopo, comCampo("protocol", 1.0), meu.privada); }},
      {"expires_at_ms outro",
       [&] { ChavesDaFila::abrir(escopo, comCampo("expires_at_ms", escopo.expiraEmMs() + 1), meu.privada); }},
      {"expires_at_ms em texto",
       [&] {
         ChavesDaFila::abrir(escopo, comCampo("expires_at_ms", std::to_string(escopo.expiraEmMs())), meu.privada);
       }},
      {"sem pairing_id",
       [&] {
         json j = json(valido);
         j.erase("pairing_id");
         ChavesDaFila::abrir(escopo, j, meu.privada);
       }},
      {"chave privada de outro aparelho", [&] { ChavesDaFila::abrir(escopo, json(valido), outro.privada); }},
      {"envelope de 2.049 caracteres", [&] { ChavesDaFila::abrir(escopo, comEnvelope(selo + std::string(2049 - selo.size(), 'A')), meu.privada); }},
      {"envelope de 60 bytes",
       [&] { ChavesDaFila::abrir(escopo, comEnvelope(ChavesDaFila::b64(std::string(60, 'x'))), meu.privada); }},
      {"envelope de 61 bytes (o selo não confere)",
       [&] { ChavesDaFila::abrir(escopo, comEnvelope(ChavesDaFila::b64(std::string(61, 'x'))), meu.privada); }},
      {"envelope com +", [&] { ChavesDaFila::abrir(escopo, comEnvelope("+" + selo.substr(1)), meu.privada); }},
      {"envelope não texto", [&] { ChavesDaFila::abrir(escopo, comCampo("envelope", 7), meu.privada); }},
      {"selo mexido",
       [&] {
         std::string mexido = selo;
         mexido[60] = mexido[60] == 'A' ? 'B' : 'A';
         ChavesDaFila::abrir(escopo, comEnvelope(mexido), meu.privada);
       }},
      {"escopo vencido ao abrir",
       [&] {
         ChavesDaFila::_relogio() = [] { return kAgoraUs + 3'600'000'000; };
         ChavesDaFila::abrir(escopo, json(valido), meu.privada);
       }},
  };
  for (const auto& c : recusas) {
    ChavesDaFila::_relogio() = [] { return kAgoraUs; };
    try {
      c.chamar();
      ADD_FAILURE() << c.nome << ": não falhou";
    } catch (const ChaveDaFilaInvalida& e) {
      EXPECT_STREQ(e.what(), "envelope de chave da fila inválido") << c.nome;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.nome << ": outro erro " << e.what();
    }
  }
  // The secret's own bounds, both kept.
  ChavesDaFila::_relogio() = [] { return kAgoraUs; };
  for (const std::size_t n : {32u, 512u}) {
    const std::string s(n, 's');
    EXPECT_EQ(ChavesDaFila::abrir(escopo, json(ChavesDaFila::selar(escopo, meu.publica, s)), meu.privada), s);
  }
}

} // namespace
} // namespace zerezi
