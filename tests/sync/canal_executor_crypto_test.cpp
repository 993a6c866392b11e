// The channel's seal and proofs against an independent implementation
// (python3-cryptography), both ways, and the refusals of a bad envelope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "sync/canal_executor_crypto.hpp"

namespace {

using zerezi::CanalExecutorCrypto;
using nlohmann::ordered_json;

const std::string kSegredo = "segredo-do-pareamento-ç-0123456789abcdef";

std::string python(std::vector<std::string> args) {
  std::vector<const char*> argv{"python3", ZEREZI_RAIZ "/tests/fakes/selo_do_canal.py"};
  for (auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  gchar* saida = nullptr;
  gchar* erros = nullptr;
  gint status = 0;
  GError* erro = nullptr;
  const bool ok = g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                               nullptr, &saida, &erros, &status, &erro);
  std::string r = saida ? saida : "";
  const std::string e = erros ? erros : "";
  g_free(saida);
  g_free(erros);
  if (!ok) {
    const std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error(m);
  }
  if (!g_spawn_check_wait_status(status, nullptr)) throw std::runtime_error("python falhou: " + e);
  while (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

TEST(CanalExecutorCrypto, SealsOpenOnTheOtherSideBothWays) {
  const ordered_json payload = {{"operation", "project.read"}, {"path", "src/olá ☕.txt"}, {"n", 42}};
  const auto selado = CanalExecutorCrypto::cifrar(payload, kSegredo);
  EXPECT_EQ(selado.nonce.find_first_of("+/="), std::string::npos);
  EXPECT_EQ(ordered_json::parse(python({"abrir", kSegredo, selado.nonce, selado.ciphertext})), payload);

  const auto deles = nlohmann::json::parse(python({"selar", kSegredo, payload.dump()}));
  EXPECT_EQ(CanalExecutorCrypto::decifrar(deles["nonce"].get<std::string>(), deles["ciphertext"].get<std::string>(),
                                          kSegredo),
            payload);
  // Every seal takes a fresh nonce.
  EXPECT_NE(CanalExecutorCrypto::cifrar(payload, kSegredo).nonce, selado.nonce);
}

TEST(CanalExecutorCrypto, ProofsAndDigestsMatchTheIndependentOnes) {
  for (const std::string texto : {"poll|pair-0123|ap-1|29000000", "result|op-1|abc|def", "", "ç ☕ | x"}) {
    EXPECT_EQ(CanalExecutorCrypto::prova(texto, kSegredo), python({"prova", kSegredo, texto})) << texto;
    EXPECT_EQ(CanalExecutorCrypto::digestCifrado(texto), python({"digest", texto})) << texto;
  }
  EXPECT_EQ(CanalExecutorCrypto::_chaveProva(kSegredo).size(), 32u);
  EXPECT_NE(std::string(CanalExecutorCrypto::kEtiquetaDaConsulta), CanalExecutorCrypto::kEtiquetaDoResultado);
}

TEST(CanalExecutorCrypto, RefusesWhatIsNotASealOfThisSecret) {
  const auto selado = CanalExecutorCrypto::cifrar({{"a", 1}}, kSegredo);
  auto mensagem = [](auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("não falhou");
  };
  // 33 bytes: one short of a nonce and a tag.
  const std::string curto = CanalExecutorCrypto::base64Url(std::string(33, 'x'));
  EXPECT_EQ(mensagem([&] { CanalExecutorCrypto::decifrar(selado.nonce, curto, kSegredo); }), "envelope inválido");
  EXPECT_EQ(mensagem([&] { CanalExecutorCrypto::decifrar(selado.nonce, "não é base64!", kSegredo); }),
            "envelope inválido");
  const auto lista = nlohmann::json::parse(python({"selar", kSegredo, R"(["uma lista, não um objeto"])"}));
  EXPECT_EQ(mensagem([&] {
              CanalExecutorCrypto::decifrar(lista["nonce"].get<std::string>(), lista["ciphertext"].get<std::string>(),
                                            kSegredo);
            }),
            "payload inválido");
  const std::string outra = mensagem([&] { CanalExecutorCrypto::decifrar(selado.nonce, selado.ciphertext, "outro-segredo-de-32-caracteres-aqui"); });
  EXPECT_NE(outra, "não falhou");
  EXPECT_NE(outra, "payload inválido");
  std::string mexido = selado.ciphertext;
  mexido[0] = mexido[0] == 'A' ? 'B' : 'A';
  EXPECT_NE(mensagem([&] { CanalExecutorCrypto::decifrar(selado.nonce, mexido, kSegredo); }), "não falhou");
}

} // namespace
