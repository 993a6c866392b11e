// The keyring itself: a gnome-keyring of our own on a bus of this program's
// own, so test programs running side by side never share one.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "apoio.hpp"
#include "data/preferencias/store.hpp"
#include "tests/data/preferencias/chaveiro_de_teste.hpp"

namespace {

class CofreDaPlataformaTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { teste::ChaveiroDeTeste::iniciar(); }
  static void TearDownTestSuite() { teste::ChaveiroDeTeste::parar(); }

  void SetUp() override {
    if (const auto& motivo = teste::ChaveiroDeTeste::motivoParaPular(); !motivo.empty()) GTEST_SKIP() << motivo;
    arquivo = pasta.caminho() + "/configuracoes.json";
    store = std::make_unique<zerezi::Store>();
    base::rodar(store->init(arquivo));
  }

  teste::PastaTemporaria pasta;
  std::string arquivo;
  std::unique_ptr<zerezi::Store> store;
};

TEST_F(CofreDaPlataformaTest, GuardaLeEApagaNoChaveiro) {
  zerezi::CofreSeguroDaPlataforma cofre;
  EXPECT_EQ(base::rodar(cofre.ler("ausente")), std::nullopt);
  base::rodar(cofre.gravar("k1", "valor ünicode"));
  base::rodar(cofre.gravar("k2", "outro"));
  EXPECT_EQ(base::rodar(cofre.ler("k1")), "valor ünicode");
  base::rodar(cofre.gravar("k1", "trocado"));
  EXPECT_EQ(base::rodar(cofre.ler("k1")), "trocado");
  base::rodar(cofre.apagar("k1"));
  EXPECT_EQ(base::rodar(cofre.ler("k1")), std::nullopt);
  EXPECT_EQ(base::rodar(cofre.ler("k2")), "outro");
  // Deleting what is not there is no failure.
  EXPECT_NO_THROW(base::rodar(cofre.apagar("k1")));
}

TEST_F(CofreDaPlataformaTest, ChavesDeProvedorFicamForaDoArquivo) {
  base::rodar(store->writeKey("openai", "sk-real-do-chaveiro"));
  base::rodar(store->writeSshPassword("srv", 22, "root", "senha-real-ssh"));
  base::rodar(store->setSendOnEnter(false));
  base::rodar(store->persistido());
  const auto bytes = teste::lerArquivo(arquivo);
  ASSERT_NE(bytes.find("send_on_enter"), std::string::npos);
  EXPECT_EQ(bytes.find("sk-real-do-chaveiro"), std::string::npos);
  EXPECT_EQ(bytes.find("senha-real-ssh"), std::string::npos);

  // Another store of the same process reads it back from the keyring.
  zerezi::Store outro;
  base::rodar(outro.init(arquivo));
  EXPECT_EQ(base::rodar(outro.readKey("openai")), "sk-real-do-chaveiro");
  EXPECT_EQ(base::rodar(outro.readSshPassword("SRV", 22, "root")), "senha-real-ssh");
  base::rodar(outro.writeKey("openai", ""));
  EXPECT_EQ(base::rodar(store->readKey("openai")), std::nullopt);
}

TEST_F(CofreDaPlataformaTest, ApagarDadosDaContaNoChaveiro) {
  const std::string canal = "pair-abcdefabcdefabcdefabcdefabcdef12";
  const std::string segredo(40, 'z');
  base::rodar(store->salvarCanalExecutor(canal, segredo, 4000000000));
  base::rodar(store->writeKey("mantida", "sk-fica"));
  zerezi::CofreSeguroDaPlataforma cofre;
  EXPECT_EQ(base::rodar(cofre.ler("executor_channel_" + canal)), segredo);

  base::rodar(store->apagarDadosDaConta());
  EXPECT_EQ(base::rodar(cofre.ler("executor_channel_" + canal)), std::nullopt);
  EXPECT_EQ(base::rodar(store->readKey("mantida")), "sk-fica");
  EXPECT_FALSE(store->preferencias().contem("executor_channels"));
}

} // namespace
