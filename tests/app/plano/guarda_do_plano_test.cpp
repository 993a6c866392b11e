// One edit or approval of a conversation's plan at a time: a call made while
// another runs is ignored and leaves the running call's guard in place.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "base/fluxo.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/plano/apoio_plano.hpp"

namespace {

using teste::kPlano;
using zerezi::PlanoDoTurno;

class GuardaDoPlano : public teste::PlanoTeste {};

TEST_F(GuardaDoPlano, ASecondCallWhileTheFirstRunsChangesNothingAndKeepsTheKey) {
  auto [c, m] = comRascunho();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  aprovacao.atraso = std::chrono::milliseconds(400);
  const std::string chave = "chat:" + c.id();
  auto terminou = std::make_shared<bool>(false);
  auto primeira = [](zerezi::AppState& a, std::string id, std::string msg,
                     std::shared_ptr<bool> fim) -> base::Tarefa<void> {
    co_await planoDaConversa(a).aprovarPlano(id, msg);
    *fim = true;
  };
  base::disparar(primeira(*estado, c.id(), m.id(), terminou), "primeira aprovação");
  ASSERT_TRUE(teste::esperarAte([&] { return !pedidosQueTerminamEm("POST", "/aprovar").empty(); }));

  // Both return at once, without an error, while the first waits on the service.
  base::rodar(planoDaConversa(*estado).aprovarPlano(c.id(), m.id()));
  EXPECT_TRUE(planoDaConversa(*estado).operacoesDePlano.contains(chave));
  base::rodar(planoDaConversa(*estado).editarPlano(c.id(), m.id(), "outro plano"));
  EXPECT_TRUE(planoDaConversa(*estado).operacoesDePlano.contains(chave));
  EXPECT_FALSE(*terminou);

  ASSERT_TRUE(teste::esperarAte([&] { return *terminou; }));
  EXPECT_FALSE(planoDaConversa(*estado).operacoesDePlano.contains(chave));
  EXPECT_EQ(pedidosQueTerminamEm("POST", "/aprovar").size(), 1u);
  EXPECT_TRUE(pedidosQueTerminamEm("PUT", "/plano/" + m.id()).empty());
  EXPECT_EQ(planoGuardado(c.id(), m.id())->estado, "aprovado");
}

TEST_F(GuardaDoPlano, AFailedCallFreesTheConversationForTheNextOne) {
  auto [c, m] = comRascunho();
  aprovacao = {500, R"({"error":{"message":"fora do ar"}})"};
  EXPECT_ANY_THROW(base::rodar(planoDaConversa(*estado).aprovarPlano(c.id(), m.id())));
  EXPECT_TRUE(planoDaConversa(*estado).operacoesDePlano.empty());
  EXPECT_EQ(planoGuardado(c.id(), m.id()), PlanoDoTurno{kPlano});

  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  aprovacao = aprovada(kPlano);
  base::rodar(planoDaConversa(*estado).aprovarPlano(c.id(), m.id()));
  EXPECT_EQ(planoGuardado(c.id(), m.id())->estado, "aprovado");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 4 && !ocupada(c.id()); }));
}

TEST_F(GuardaDoPlano, ABusyConversationIsNotApproved) {
  auto [c, m] = comRascunho();
  motorDeTurnos(*estado)._sessaoDe(c.id()).gerando = true;
  try {
    base::rodar(planoDaConversa(*estado).aprovarPlano(c.id(), m.id()));
    ADD_FAILURE() << "aprovou com a conversa ocupada";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Espere a conversa terminar antes de aprovar.");
  }
  motorDeTurnos(*estado)._sessaoDe(c.id()).gerando = false;
  EXPECT_TRUE(planoDaConversa(*estado).operacoesDePlano.empty());
  EXPECT_TRUE(pedidosQueTerminamEm("POST", "/aprovar").empty());
}

} // namespace
