// The channel's seal and proofs against an independent implementation
// (python3-cryptography), both ways, and the refusals of a bad envelope.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sync/canal_executor_crypto.hpp"
#include "sync/chaves_da_fila.hpp"
#include "sync/rotulos_da_fila.hpp"
#include "tests/fakes/selo_do_canal.hpp"

namespace {

using fakes::seloIndependente;
using nlohmann::ordered_json;
using zerezi::CanalExecutorCrypto;
using zerezi::ChavesDaFila;

const std::string kSegredo = "segredo-do-pareamento-ç-0123456789abcdef";

class CanalExecutorCryptoTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fakes::motivoSemSeloIndependente().empty()) GTEST_SKIP() << fakes::motivoSemSeloIndependente();
  }
};

std::string falhaDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "não falhou";
}

TEST_F(CanalExecutorCryptoTest, SealsOpenOnTheOtherSideBothWays) {
  const ordered_json payload = {{"operation", "project.read"}, {"path", "src/olá ☕.txt"}, {"n", 42}};
  const auto selado = CanalExecutorCrypto::cifrar(payload, kSegredo);
  EXPECT_EQ(selado.nonce.find_first_of("+/="), std::string::npos);
  EXPECT_EQ(ChavesDaFila::deB64(selado.nonce).size(), 12u);
  EXPECT_EQ(ordered_json::parse(seloIndependente({"abrir", kSegredo, selado.nonce, selado.ciphertext})), payload);

  const auto deles = nlohmann::json::parse(seloIndependente({"selar", kSegredo, payload.dump()}));
  EXPECT_EQ(CanalExecutorCrypto::decifrar(deles["nonce"].get<std::string>(), deles["ciphertext"].get<std::string>(),
                                          kSegredo),
            payload);
  // With its '=' padding put back, the same seal still opens.
  std::string nonce = deles["nonce"].get<std::string>();
  while (nonce.size() % 4) nonce.push_back('=');
  EXPECT_EQ(CanalExecutorCrypto::decifrar(nonce, deles["ciphertext"].get<std::string>(), kSegredo), payload);
  // Every seal takes a fresh nonce.
  EXPECT_NE(CanalExecutorCrypto::cifrar(payload, kSegredo).nonce, selado.nonce);
}

TEST_F(CanalExecutorCryptoTest, ProofsDigestsAndKeysMatchTheIndependentOnes) {
  for (const std::string texto : {"poll|pair-0123|ap-1|29000000", "result|op-1|abc|def", "", "ç ☕ | x"})
    EXPECT_EQ(CanalExecutorCrypto::prova(texto, kSegredo), seloIndependente({"prova", kSegredo, texto})) << texto;
  for (const std::string texto : {"", "AbC-_09", "selo|x y"})
    EXPECT_EQ(CanalExecutorCrypto::digestCifrado(texto), seloIndependente({"digest", texto})) << texto;
  // ASCII only: a text with any other character is refused, not digested.
  EXPECT_THROW(CanalExecutorCrypto::digestCifrado("olá"), zerezi::ErroDeFormatoDoCanal);

  // The two keys are the digests of their labels followed by the secret.
  EXPECT_EQ(CanalExecutorCrypto::_chaveCifra(kSegredo),
            CanalExecutorCrypto::_digest(zerezi::rotulos_da_fila::kCanal, kSegredo));
  EXPECT_EQ(CanalExecutorCrypto::_chaveProva(kSegredo),
            CanalExecutorCrypto::_digest(zerezi::rotulos_da_fila::kProva, kSegredo));
  EXPECT_EQ(CanalExecutorCrypto::_chaveProva(kSegredo).size(), 32u);
  EXPECT_NE(CanalExecutorCrypto::_chaveProva(kSegredo), CanalExecutorCrypto::_chaveCifra(kSegredo));
}

TEST_F(CanalExecutorCryptoTest, RefusesWhatIsNotASealOfThisSecret) {
  const auto selado = CanalExecutorCrypto::cifrar({{"a", 1}}, kSegredo);
  // 16 bytes: a tag alone cannot be a seal; 17 reach the cipher, which refuses them.
  EXPECT_EQ(falhaDe([&] { CanalExecutorCrypto::decifrar(selado.nonce, ChavesDaFila::b64(std::string(16, 'x')), kSegredo); }),
            "envelope inválido");
  const std::string dezessete =
      falhaDe([&] { CanalExecutorCrypto::decifrar(selado.nonce, ChavesDaFila::b64(std::string(17, 'x')), kSegredo); });
  EXPECT_NE(dezessete, "envelope inválido");
  EXPECT_NE(dezessete, "não falhou");
  for (const std::string ruim : {"não é base64!", "a+b/", "A", "QUFB===", ""})
    EXPECT_EQ(falhaDe([&] { CanalExecutorCrypto::decifrar(selado.nonce, ruim, kSegredo); }), "envelope inválido")
        << ruim;
  EXPECT_THROW(CanalExecutorCrypto::_unb64("a+b/"), zerezi::ErroDeFormatoDoCanal);

  const auto lista = nlohmann::json::parse(seloIndependente({"selar", kSegredo, R"(["uma lista, não um objeto"])"}));
  EXPECT_EQ(falhaDe([&] {
              CanalExecutorCrypto::decifrar(lista["nonce"].get<std::string>(), lista["ciphertext"].get<std::string>(),
                                            kSegredo);
            }),
            "payload inválido");
  const std::string outra = falhaDe(
      [&] { CanalExecutorCrypto::decifrar(selado.nonce, selado.ciphertext, "outro-segredo-de-32-caracteres-aqui"); });
  EXPECT_NE(outra, "não falhou");
  EXPECT_NE(outra, "payload inválido");
  std::string mexido = selado.ciphertext;
  mexido[0] = mexido[0] == 'A' ? 'B' : 'A';
  EXPECT_NE(falhaDe([&] { CanalExecutorCrypto::decifrar(selado.nonce, mexido, kSegredo); }), "não falhou");
}

} // namespace
