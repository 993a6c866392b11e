// The keyring's own store with no session bus to reach it.
#include <gtest/gtest.h>

#include "apoio.hpp"
#include "data/preferencias/store.hpp"

namespace {

TEST(CofreSemSessao, AChaveDoProvedorEAEscritaFalhamAsOutrasLeiturasDaoNada) {
  teste::PastaTemporaria pasta;
  // Nothing listens there; set before anything in this process opens the bus.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + pasta.caminho() + "/ninguem").c_str(), TRUE);
  g_unsetenv("DBUS_STARTER_ADDRESS");

  zerezi::Store store;  // the platform's keyring
  base::rodar(store.init(pasta.caminho() + "/configuracoes.json"));
  EXPECT_THROW(base::rodar(store.readKey("openai")), zerezi::ErroDoCofre);
  EXPECT_EQ(base::rodar(store.readSshPassword("h", 22, "u")), std::nullopt);
  EXPECT_NO_THROW(base::rodar(store.deleteKey("openai")));
  EXPECT_THROW(base::rodar(store.writeKey("openai", "sk-nunca-em-claro")), zerezi::CofreIndisponivel);
  EXPECT_THROW(base::rodar(store.lerSegredo("k")), zerezi::ErroDoCofre);
  base::rodar(store.persistido());
  EXPECT_EQ(teste::lerArquivo(pasta.caminho() + "/configuracoes.json").find("sk-nunca-em-claro"), std::string::npos);
}

} // namespace
