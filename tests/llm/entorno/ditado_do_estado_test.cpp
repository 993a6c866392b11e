#include <gtest/gtest.h>

#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/ditado.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using fakes::ProvedorDeIa;
using fakes::RoteiroDaResposta;

class DitadoDoEstado : public teste::EstadoTeste {
protected:
  void adicionar(const std::string& id, const std::string& baseUrl, bool daConta, const std::string& chave) {
    ProviderProfile p(id);
    p.baseUrl = baseUrl;
    p.ziVidu = daConta;
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->writeKey(id, chave));
  }
  ProvedorDeIa ativo;
  ProvedorDeIa conta;
};

TEST_F(DitadoDoEstado, AsksTheAccountServerWithItsOwnKeyElseTheActiveProvider) {
  const auto ok = RoteiroDaResposta::inteira(200, R"({"audio_stt": {"status": "ok"}})");
  ativo.responder("GET", "/health", ok);
  conta.responder("GET", "/health", ok);
  adicionar("ativo", ativo.endereco() + "/v1", false, "k-ativo");
  adicionar("conta", conta.endereco() + "/v1/zu", true, "k-conta");
  base::rodar(store->setActiveProvider("ativo"));

  base::rodar(provedoresEMotores(*estado).conferirServidorDoDitado());
  ASSERT_EQ(conta.pedidos().size(), 1u);
  EXPECT_EQ(conta.pedidos()[0].cabecalho("authorization"), "Bearer k-conta");
  EXPECT_TRUE(ativo.pedidos().empty());

  provedoresEMotores(*estado).providers.back().ziVidu = false;
  base::rodar(provedoresEMotores(*estado).conferirServidorDoDitado());
  ASSERT_EQ(ativo.pedidos().size(), 1u);
  EXPECT_EQ(ativo.pedidos()[0].cabecalho("authorization"), "Bearer k-ativo");
  EXPECT_EQ(Ditado::instance().servidorDisponivel, true);
}

} // namespace
} // namespace zerezi
