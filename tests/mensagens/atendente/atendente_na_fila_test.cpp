// The attendant's events as the inbox's queue brings them, sealed for this
// device, into the process's attendant state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendente_estado.hpp"
#include "tests/fakes/atendente_na_conta.hpp"
#include "tests/mensagens/estado/apoio_estado.hpp"

namespace atendente_na_fila_teste {

using nlohmann::json;
using teste_estado::kConta;
using zerezi::AtendenteEstado;

class AtendenteNaFila : public teste_estado::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    atendente.caixa(kConta, "responder");
    AtendenteEstado::instance().limpar();
    AtendenteEstado::instance().usarEspera(
        [this](std::chrono::milliseconds ms, base::Cancelamento c) { return relogio.esperar(ms, std::move(c)); });
  }
  void TearDown() override {
    EstadoTeste::TearDown();
    AtendenteEstado::instance().usarEspera([](std::chrono::milliseconds ms, base::Cancelamento c) -> base::Tarefa<void> {
      co_await base::esperar(ms, c);
    });
    AtendenteEstado::instance().limpar();
  }

  int leituras() const { return static_cast<int>(pedidosDe("GET", "/zu/mensagens/atendente").size()); }
  void evento(const json& e) { empurrar(json{{"envelope", selar(e)}}); }
  // After a batch the queue pauses before it polls again.
  void proximoLote() {
    ASSERT_TRUE(teste::esperarAte([this] { return relogio.espera(250); }));
    relogio.avancar(0.25);
  }

  fakes::AtendenteNaConta atendente{servico};
};

TEST_F(AtendenteNaFila, VinteMudancasDeUmaVezRecarregamUmaSoVez400msDepois) {
  entrar();
  // Signing in loads the attendant once the accounts are known.
  ASSERT_TRUE(teste::esperarAte([this] { return AtendenteEstado::instance().carregado(); }));
  const int antes = leituras();

  atendente.conversas()[kConta]["c9"] = {{"modo", "sugerir"}};
  for (int i = 0; i < 20; ++i) evento({{"t", "atendente_mudou"}, {"conta", kConta}, {"i", i}});
  ASSERT_TRUE(teste::esperarAte([this] { return servico.confirmadosNaFila().size() == 20; }));
  ASSERT_TRUE(teste::esperarAte([this] { return relogio.espera(400); }));
  int esperasDaRecarga = 0;
  for (long ms : relogio.pendentes()) esperasDaRecarga += ms == 400;
  EXPECT_EQ(esperasDaRecarga, 1) << testing::PrintToString(relogio.pendentes());
  EXPECT_TRUE(AtendenteEstado::instance().recargaPendente());
  EXPECT_EQ(leituras(), antes);

  relogio.avancar(0.39);
  EXPECT_EQ(leituras(), antes);
  relogio.avancar(0.02);
  ASSERT_TRUE(teste::esperarAte([&] { return leituras() == antes + 1; }));
  ASSERT_TRUE(teste::esperarAte([] { return AtendenteEstado::instance().modoDaConversa(kConta, "c9") == "sugerir"; }));
  relogio.avancar(1);
  teste::esvaziar(std::chrono::milliseconds(200));
  EXPECT_EQ(leituras(), antes + 1);
  EXPECT_FALSE(AtendenteEstado::instance().recargaPendente());
}

TEST_F(AtendenteNaFila, EstadoEPedidoDePessoaChegamPelaFilaEATrocaDeContaEsvazia) {
  entrar();
  ASSERT_TRUE(teste::esperarAte([this] { return AtendenteEstado::instance().carregado(); }));
  auto& a = AtendenteEstado::instance();
  int avisos = 0;
  const auto ouvinte = a.adicionarOuvinte([&] { ++avisos; });

  evento({{"t", "precisa_humano"}, {"conta", kConta}, {"conversa", "5511"}, {"motivo", "pediu_humano"}, {"ts", 77}});
  evento({{"t", "estado"}, {"conta", kConta}, {"conversa", "5522"}, {"estado", "ia"}, {"etiquetas", {"vip"}}});
  evento({{"t", "meta"}, {"conta", kConta}, {"conversa", "5522"}});
  ASSERT_TRUE(teste::esperarAte([this] { return servico.confirmadosNaFila().size() == 3; }));
  ASSERT_TRUE(teste::esperarAte([&] { return a.precisa(kConta, "5511").has_value(); }));
  EXPECT_EQ(a.precisa(kConta, "5511")->json()["motivo"], "pediu_humano");
  EXPECT_EQ(a.precisa(kConta, "5511")->json()["em"], 77);
  EXPECT_EQ(a.modoEfetivo(kConta, "5522"), (zerezi::ModoEfetivoAtendimento{false, "automatico", false}));
  EXPECT_EQ(a.etiquetas(kConta, "5522"), (std::vector<std::string>{"vip"}));
  EXPECT_EQ(a.precisamDeVoce(estado->idsDasContas()), 1);
  EXPECT_EQ(avisos, 2); // "meta" tells nothing here

  proximoLote();
  evento({{"t", "precisa_resolvido"}, {"conta", kConta}, {"conversa", "5511"}});
  ASSERT_TRUE(teste::esperarAte([&] { return !a.precisa(kConta, "5511"); }));

  proximoLote();
  evento({{"t", "precisa_humano"}, {"conta", kConta}, {"conversa", "5533"}});
  ASSERT_TRUE(teste::esperarAte([&] { return a.precisa(kConta, "5533").has_value(); }));
  contaAtual = "outra-pessoa";
  aoMudarConta();
  EXPECT_FALSE(a.precisa(kConta, "5533"));
  EXPECT_EQ(a.precisamDeVoce({kConta}), 0);
  a.removerOuvinte(ouvinte);
}

} // namespace atendente_na_fila_teste
