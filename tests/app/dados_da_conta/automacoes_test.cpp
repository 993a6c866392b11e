// This device's automations on the account: run-now requests from elsewhere,
// their confirmation, and who may run here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "core/automacoes/automacoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/dados_da_conta/apoio.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::Automacao;
using zerezi::Automacoes;

class AutomacoesTest : public teste::ComConta {
protected:
  void SetUp() override {
    ComConta::SetUp();
    base::rodar(store->setIdAparelho("ap-1"));
    auto& a = Automacoes::instance();
    a.usar(*store);
    a.esvaziarParaTestes();
    a.aparelhoId.clear();
    Automacao resumo;
    resumo.id = "a1";
    resumo.titulo = "Resumo do dia";
    resumo.intervaloMinutos = 15;
    a.incluirParaTestes(resumo);
    a.apagadas["a-velha"] = 3;
    a.executor = [this](const Automacao& x) -> base::Tarefa<std::string> {
      rodadas.push_back(x.id);
      co_return "tarefa-" + x.id;
    };
  }
  void TearDown() override {
    Automacoes::instance().executor = nullptr;
    Automacoes::instance().esvaziarParaTestes();
    ComConta::TearDown();
  }

  // The service has a1 of this device with a run-now request at `pedido`.
  void servicoPede(std::int64_t pedido) {
    servico.responder("POST", "/zu/automacoes/sync", [pedido](const PedidoAoServico&) {
      json a1 = {{"id", "a1"}, {"titulo", "Resumo do dia"}, {"aparelho_id", "ap-1"}, {"revisao", 4},
                 {"executar_agora_em", pedido}};
      json deOutro = {{"id", "b1"}, {"aparelho_id", "ap-2"}, {"executar_agora_em", pedido}};
      return RespostaDoServico{200, json{{"data", {a1, deOutro}}}.dump()};
    });
  }

  std::vector<json> enviados() {
    std::vector<json> r;
    for (const auto& p : pedidosA("POST", "/zu/automacoes/sync")) r.push_back(json::parse(p.corpo));
    return r;
  }

  std::vector<std::string> rodadas;
};

TEST_F(AutomacoesTest, ARunStartedFromTheWebRunsOnceAndIsConfirmedInTheSameSync) {
  base::rodar(Automacoes::instance().ligarAqui("a1", true));
  servicoPede(50);

  base::rodar(dadosDaConta(*estado).sincronizarAutomacoesConta());

  EXPECT_EQ(rodadas, (std::vector<std::string>{"a1"}));
  auto corpos = enviados();
  ASSERT_EQ(corpos.size(), 2u);
  EXPECT_EQ(corpos[0]["aparelho_id"], "ap-1");
  const auto& primeira = corpos[0]["automacoes"];
  ASSERT_EQ(primeira.size(), 2u);
  EXPECT_FALSE(primeira[0].contains("intervalo_minutos"));
  EXPECT_EQ(primeira[0]["aparelho_id"], "ap-1");
  EXPECT_EQ(primeira[1], json::parse(R"({"id":"a-velha","revisao":3,"apagada":true,"aparelho_id":"ap-1"})"));
  EXPECT_EQ(corpos[1]["automacoes"][0]["executar_agora_confirmado_em"], 50);

  const auto a = Automacoes::instance().itens();
  ASSERT_EQ(a.size(), 1u) << "another device's automation is not taken";
  EXPECT_EQ(a[0].intervaloMinutos, 15);
  EXPECT_FALSE(a[0].pendenteSync);
  EXPECT_EQ(a[0].ultimaTarefaId, "tarefa-a1");

  base::rodar(dadosDaConta(*estado).sincronizarAutomacoesConta());
  EXPECT_EQ(rodadas.size(), 1u) << "a confirmed request does not run again";
  EXPECT_EQ(enviados().size(), 3u);
}

// The account can ask this computer to run a prompt as an agent: only an
// automation the person enabled here may run.
TEST_F(AutomacoesTest, AnAutomationNotEnabledHereNeverRuns) {
  servicoPede(50);
  base::rodar(dadosDaConta(*estado).sincronizarAutomacoesConta());
  EXPECT_TRUE(rodadas.empty());
  base::rodar(Automacoes::instance().executarAgora("a1"));
  EXPECT_TRUE(rodadas.empty());
  EXPECT_FALSE(Automacoes::instance().ligadaAqui("a1"));
}

TEST_F(AutomacoesTest, NothingGoesWithoutADeviceIdOrAnAccount) {
  servicoPede(50);
  sincronizacaoDaConta(*estado).conta.reset();
  base::rodar(dadosDaConta(*estado).sincronizarAutomacoesConta());
  sincronizacaoDaConta(*estado).conta = zerezi::ZuAccount{};
  base::rodar(store->setIdAparelho(""));
  base::rodar(dadosDaConta(*estado).sincronizarAutomacoesConta());
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(AutomacoesTest, AFailedSyncIsOnlyPutOff) {
  servico.responder("POST", "/zu/automacoes/sync", responde(503, {{"error", {{"message", "fora"}}}}));
  base::rodar(dadosDaConta(*estado).sincronizarAutomacoesConta());
  EXPECT_FALSE(dadosDaConta(*estado).sincronizandoAutomacoes);
  EXPECT_EQ(Automacoes::instance().itens().size(), 1u);
}

} // namespace
