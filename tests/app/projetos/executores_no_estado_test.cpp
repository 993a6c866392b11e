// External executors on the application state: the home cloud connected
// through the account and registered by the start-up hook, and executor
// tokens in the real secret store.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "core/missoes/executores_externos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/executor_externo_falso.hpp"
#include "tests/fakes/servico_de_conta.hpp"

using namespace zerezi;

namespace {

class ExecutoresNoEstado : public teste::EstadoTeste {
protected:
  void entrar() {
    ProviderProfile p("zu");
    p.ziVidu = true;
    p.presetId = "zerezi";
    p.baseUrl = servico.endereco();
    provedoresEMotores(*estado).providers = {p};
    base::rodar(store->writeKey("zu", "chave-conta"));
    ZuAccount conta;
    conta.id = "conta-1";
    sincronizacaoDaConta(*estado).conta = conta;
  }
  fakes::ServicoDeConta servico;
};

} // namespace

TEST_F(ExecutoresNoEstado, ConnectingRegistersAnExecutorThatCarriesTheAccountsToken) {
  fakes::ExecutorExternoFalso nuvem;
  base::rodar(boot::carregarExecutoresExternos(*estado));
  auto& catalogo = CatalogoExecutoresExternos::instance();

  // Without an account nothing is registered.
  EXPECT_FALSE(base::rodar(projetosRemotos(*estado).conectarNuvemDaCasa()).ok);
  EXPECT_FALSE(catalogo.porId("tamsel-nuvem"));

  entrar();
  servico.atenderNuvemDaCasa(nuvem.endpoint(), " tk-nuvem ");
  const auto r = base::rodar(projetosRemotos(*estado).conectarNuvemDaCasa());
  ASSERT_TRUE(r.ok) << r.motivo;
  const auto c = catalogo.porId("tamsel-nuvem");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->endpoint, nuvem.endpoint());
  EXPECT_EQ(c->vaultReference, "tamsel-nuvem");

  // The client the start-up builds reads the token from the secret store.
  auto cliente = ExecucoesExternas::instance().criarCliente(*c);
  base::rodar(cliente.capacidades());
  ASSERT_FALSE(nuvem.pedidos.empty());
  EXPECT_EQ(nuvem.pedidos.back().cabecalho("authorization"), "Bearer tk-nuvem");

  // Survives a restart of the catalogue.
  base::rodar(catalogo.carregar());
  EXPECT_TRUE(catalogo.porId("tamsel-nuvem"));
  base::rodar(catalogo.remover("tamsel-nuvem"));
}

TEST_F(ExecutoresNoEstado, AFailedSaveTakesItsTokenOutOfTheSecretStore) {
  namespace fs = std::filesystem;
  auto& catalogo = CatalogoExecutoresExternos::instance();
  base::rodar(catalogo.carregar());
  const ConfiguracaoExecutorExterno c{.id = "external.meu.1",
                                      .name = "Meu",
                                      .endpoint = "https://build.example/v1",
                                      .vaultReference = "executor_external.meu.1"};
  // The catalogue's folder cannot be made: the save fails after the token went in.
  const std::string pasta = CatalogoExecutoresExternos::pastaDosExecutores();
  fs::remove_all(pasta);
  teste::escreverArquivo(pasta, "não é uma pasta");
  EXPECT_THROW(base::rodar(catalogo.salvarComToken(c, "tk", cofreDoExecutorNaLoja(*store))), std::exception);
  EXPECT_EQ(base::rodar(store->readKey("executor_external.meu.1")), std::nullopt);
  EXPECT_FALSE(catalogo.porId("external.meu.1"));

  fs::remove(pasta);
  base::rodar(catalogo.salvarComToken(c, " tk ", cofreDoExecutorNaLoja(*store)));
  EXPECT_EQ(base::rodar(store->readKey("executor_external.meu.1")), "tk");
  EXPECT_TRUE(catalogo.porId("external.meu.1"));
  base::rodar(catalogo.remover("external.meu.1"));
}
