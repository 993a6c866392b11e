// The bridge's relay credential read from the account-sync provider.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/ponte/credencial_da_conta.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "tests/comum/estado_teste.hpp"

namespace credencial_da_ponte_teste {

class CredencialDaPonte : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::instalarCredencialDaConta(*estado);
  }
  void TearDown() override {
    zerezi::definirFonteDaCredencial({});
    EstadoTeste::TearDown();
  }
};

TEST_F(CredencialDaPonte, VemDoProvedorDaContaComChave) {
  // No provider for the account: nobody is signed in.
  EXPECT_FALSE(base::rodar(zerezi::credencialDaConta()));

  // A provider that does not sync the account is not it.
  zerezi::ProviderProfile outro("outro");
  outro.baseUrl = "https://outro.example";
  provedoresEMotores(*estado).providers.push_back(outro);
  base::rodar(store->writeKey(outro.id(), "k-outro"));
  EXPECT_FALSE(base::rodar(zerezi::credencialDaConta()));

  adicionarProvedorDaConta("https://conta.example/", "k-conta");
  const auto c = base::rodar(zerezi::credencialDaConta());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->baseUrl, "https://conta.example/");
  EXPECT_EQ(c->chave, "k-conta");

  // Its key gone: nothing again.
  base::rodar(store->writeKey("conta-zerezi", ""));
  EXPECT_FALSE(base::rodar(zerezi::credencialDaConta()));
}

} // namespace credencial_da_ponte_teste
