// The team client reads the account's key from the real keyring once, not
// for every request: team screens make many small requests, and each read
// is a round trip to the secret service.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/data/preferencias/chaveiro_de_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_chave_da_equipe {

// The keyring, with its reads counted.
class CofreContado : public zerezi::CofreSeguro {
public:
  base::Tarefa<std::optional<std::string>> ler(std::string chave) override {
    ++leituras;
    return real_.ler(std::move(chave));
  }
  base::Tarefa<void> gravar(std::string chave, std::string valor) override {
    return real_.gravar(std::move(chave), std::move(valor));
  }
  base::Tarefa<void> apagar(std::string chave) override { return real_.apagar(std::move(chave)); }
  int leituras = 0;

private:
  zerezi::CofreSeguroDaPlataforma real_;
};

class ChaveDaEquipeNoChaveiro : public ::testing::Test {
protected:
  static void SetUpTestSuite() { teste::ChaveiroDeTeste::iniciar(); }
  static void TearDownTestSuite() { teste::ChaveiroDeTeste::parar(); }

  void SetUp() override {
    if (const auto& motivo = teste::ChaveiroDeTeste::motivoParaPular(); !motivo.empty()) GTEST_SKIP() << motivo;
    auto contado = std::make_unique<CofreContado>();
    cofre = contado.get();
    store = std::make_unique<zerezi::Store>(std::move(contado));
    base::rodar(store->init(pasta.caminho() + "/configuracoes.json"));
    base::rodar(store->writeKey("conta-zerezi", "chave-do-chaveiro"));
    cofre->leituras = 0;

    zerezi::ContextoDaContaApi::definirLeitor([this] {
      return zerezi::ContaEmUso{servico.endereco(), conta, "conta-zerezi"};
    });
    // As the application reads a provider's key, straight from the store.
    zerezi::EquipeApi::usarChave([this](std::string provedor) -> base::Tarefa<std::string> {
      auto leitura = store->readKey(std::move(provedor));
      auto chave = co_await std::move(leitura);
      co_return chave.value_or("");
    });
    zerezi::EquipeApi::esquecer();
    servico.responder("GET", "/zu/equipe/acesso", [](const fakes::PedidoAoServico& p) {
      if (p.cabecalho("Authorization") != "Bearer chave-do-chaveiro") return fakes::RespostaDoServico{401, "{}"};
      return fakes::RespostaDoServico{200, R"({"visivel":true})"};
    });
  }

  void TearDown() override {
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  void pedirAcesso() {
    auto pedido = zerezi::EquipeApi::pedir("GET", "/acesso");
    EXPECT_EQ(base::rodar(std::move(pedido))["visivel"], true);
  }

  fakes::ServicoDeConta servico;
  teste::PastaTemporaria pasta;
  CofreContado* cofre = nullptr;
  std::unique_ptr<zerezi::Store> store;
  std::string conta = "u1";
};

TEST_F(ChaveDaEquipeNoChaveiro, UmaLeituraParaMuitosPedidos) {
  for (int i = 0; i < 4; ++i) pedirAcesso();
  EXPECT_EQ(cofre->leituras, 1);
  EXPECT_EQ(servico.pedidos().size(), 4u);

  // A sign-out forgets it; the next account reads it again, once.
  zerezi::EquipeApi::esquecer();
  conta = "u2";
  pedirAcesso();
  pedirAcesso();
  EXPECT_EQ(cofre->leituras, 2);
}

} // namespace teste_chave_da_equipe
