// An approved plan of a conversation with a shared queue goes to the queue's
// executor instead of running here.
#include <gtest/gtest.h>

#include "app/estado/familias/plano_da_conversa.hpp"
#include "tests/app/itens_da_fila/apoio_itens.hpp"
#include "tests/app/plano/apoio_plano.hpp"

using namespace zerezi;
using nlohmann::json;

class PlanoNaFila : public teste::ItensSobre<teste::PlanoTeste> {};

TEST_F(PlanoNaFila, TheApprovedPlanIsQueuedForTheExecutor) {
  auto [c, rascunho] = comRascunho();
  usarConversa(c);
  aprovacao = aprovada(teste::kPlano, teste::kAprovacao, kOutro);
  base::rodar(planoDaConversa(*estado).aprovarPlano(c.id(), rascunho.id()));

  const auto aprovacoes = pedidosQueTerminamEm("POST", "/aprovar");
  ASSERT_EQ(aprovacoes.size(), 1u);
  EXPECT_EQ(json::parse(aprovacoes[0].corpo)["aparelho_id"], kOutro);
  EXPECT_EQ(planoGuardado(c.id(), rascunho.id()),
            (PlanoDoTurno{teste::kPlano, "aprovado", kOutro, teste::kAprovacao}));
  const auto adds = servico.operacoesDe("add");
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0]["item_id"], teste::kAprovacao);
  EXPECT_EQ(adds[0]["requirements"], json::array({"plan_readonly_v1"}));
  const auto fila =
      json::parse(abrirItem(teste::kAprovacao, adds[0]["payload"])["parts"][2]["text"].get<std::string>());
  EXPECT_EQ(fila["revision"], PlanoDaConversa::_hashDoPlano(teste::kPlano));
  EXPECT_EQ(fila["executor"], kOutro);
  // Shown here, and not answered by this device.
  ASSERT_TRUE(local(teste::kAprovacao));
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(PlanoNaFila, AQueueThatIsNotReadyRefusesTheApproval) {
  auto [c, rascunho] = comRascunho();
  usarConversa(c);
  // The conversation must go through a shared queue whose record is not ready.
  filas().estadoFilas.remotas.erase(id);
  filas().estadoFilas.filasObrigatorias.insert(id);
  aprovacao = aprovada(teste::kPlano, teste::kAprovacao, kOutro);
  try {
    base::rodar(planoDaConversa(*estado).aprovarPlano(c.id(), rascunho.id()));
    ADD_FAILURE() << "approved";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "A fila compartilhada aguarda conexão e pareamento com o executor.");
  }
  EXPECT_TRUE(pedidosQueTerminamEm("POST", "/aprovar").empty());
  EXPECT_TRUE(servico.operacoesDe("add").empty());
}
