// The team state as start-up wires it to the application state: the
// signed-in account, the account provider's stored key, the active team in
// the settings, a sign-out that empties it, and hooks let go with the state.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_equipe_no_app {

using zerezi::EquipeApi;
using zerezi::EquipeEstado;

class EquipeNoApp : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    adicionarProvedorDaConta(servico.endereco(), "chave-1");
    // What start-up installs for every account guard of the process.
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      zerezi::ContaEmUso agora;
      if (!estado) return agora;
      if (const zerezi::ProviderProfile* p = estado->syncProvider()) {
        agora.baseUrl = p->baseUrl;
        agora.provedor = p->id();
      }
      if (estado->conta) agora.conta = estado->conta->id;
      return agora;
    });
    zerezi::boot::darContaAEquipe(*estado);
    servico.responder("GET", "/zu/equipe/acesso", [](const fakes::PedidoAoServico& p) {
      if (p.cabecalho("Authorization") != "Bearer chave-1") return fakes::RespostaDoServico{401, "{}"};
      return fakes::RespostaDoServico{200, R"({"visivel":true,"equipes":[{"id":"e1"},{"id":"e2"}]})"};
    });
  }
  void TearDown() override {
    EstadoTeste::TearDown();
    zerezi::ContextoDaContaApi::definirLeitor({});
  }
  static EquipeEstado& equipes() { return EquipeEstado::instance(); }

  fakes::ServicoDeConta servico;
};

TEST_F(EquipeNoApp, SegueAContaDoAppEGuardaAEquipeAtiva) {
  base::rodar(store->preferencias().gravar("equipe_ativa", std::string("e2")));
  estado->conta = zerezi::ZuAccount{.id = "u1"};
  equipes().ligar();
  ASSERT_TRUE(teste::esperarAte([] { return equipes().equipes().size() == 2; }));
  EXPECT_EQ(equipes().contaAtual(), "u1");
  EXPECT_TRUE(equipes().visivel());
  ASSERT_TRUE(equipes().ativa());
  EXPECT_EQ(equipes().ativa()->id, "e2");

  base::rodar(equipes().escolher("e1"));
  EXPECT_EQ(store->preferencias().texto("equipe_ativa"), "e1");

  // Signing out, as the application state tells it.
  estado->conta.reset();
  estado->notifyListeners();
  EXPECT_TRUE(equipes().equipes().empty());
  EXPECT_FALSE(equipes().visivel());
  EXPECT_FALSE(EquipeApi::credencialEmCache());

  // Back in: loaded again with the stored key.
  estado->conta = zerezi::ZuAccount{.id = "u1"};
  estado->notifyListeners();
  ASSERT_TRUE(teste::esperarAte([] { return equipes().equipes().size() == 2; }));

  // The state goes: nothing of it is reached any more.
  estado.reset();
  EXPECT_FALSE(equipes().ligado());
  EXPECT_EQ(equipes().contaAtual(), "");
  EXPECT_TRUE(equipes().equipes().empty());
  auto credencial = EquipeApi::credencial();
  EXPECT_FALSE(base::rodar(std::move(credencial)));
}

// A keyring that cannot answer is not a missing key: the request fails with
// the keyring's error, nothing is sent unsigned and nothing is kept.
TEST_F(EquipeNoApp, UmChaveiroQueFalhaNaoViraChaveAusente) {
  estado->conta = zerezi::ZuAccount{.id = "u1"};
  cofre->indisponivel = true;
  auto pedido = EquipeApi::pedir("GET", "/acesso");
  std::exception_ptr falha;
  try {
    base::rodar(std::move(pedido));
  } catch (...) {
    falha = std::current_exception();
  }
  ASSERT_TRUE(falha);
  EXPECT_THROW(std::rethrow_exception(falha), zerezi::ErroDoCofre);
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_FALSE(EquipeApi::credencialEmCache());

  cofre->indisponivel = false;
  auto depois = EquipeApi::pedir("GET", "/acesso");
  EXPECT_EQ(base::rodar(std::move(depois))["visivel"], true);
}

} // namespace teste_equipe_no_app
