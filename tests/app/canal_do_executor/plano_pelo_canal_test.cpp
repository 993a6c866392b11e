// A paired device approves a plan at the revision it saw, against the fake
// account service, and this computer carries it out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/canal_do_executor.hpp"
#include "tests/app/plano/apoio_plano.hpp"

namespace {

using Json = nlohmann::ordered_json;
using zerezi::PlanoDaConversa;

class PlanoPeloCanal : public teste::PlanoTeste {
protected:
  void SetUp() override {
    PlanoTeste::SetUp();
    auto [c, r] = comRascunho();
    c.remoteId = "srv-" + c.id();
    base::rodar(db->upsertConversation(c));
    conversa = c;
    resposta = r.id();
    noServico = {{"revision", PlanoDaConversa::_hashDoPlano(teste::kPlano)}, {"texto", teste::kPlano},
                 {"estado", "rascunho"}};
    // The plan as the service holds it, approved once the approval arrives.
    servico.responderOutros([this](const fakes::PedidoAoServico& p) {
      if (p.metodo == "GET" && p.caminho.ends_with("/plano/" + resposta)) return responde(noServico);
      if (p.metodo == "POST" && p.caminho.ends_with("/aprovar")) {
        noServico["estado"] = "aprovado";
        noServico["executor"] = "aparelho-1";
        noServico["aprovacao_id"] = teste::kAprovacao;
      }
      return responderPlano(p);
    });
  }
  static fakes::RespostaDoServico responde(const nlohmann::json& j) { return {200, j.dump()}; }

  Json pedido() const {
    return {{"operation", "plan.execute"},
            {"messageId", resposta},
            {"expectedRevision", PlanoDaConversa::_hashDoPlano(teste::kPlano)}};
  }
  Json executar(Json payload, std::optional<zerezi::Conversation> c = std::nullopt) {
    return base::rodar(canalDoExecutor(*estado)._executarPlanoDoCanal(c ? *c : *conversa, std::move(payload)));
  }
  std::string recusa(Json payload, std::optional<zerezi::Conversation> c = std::nullopt) {
    try {
      executar(std::move(payload), std::move(c));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  std::optional<zerezi::Conversation> conversa;
  std::string resposta;
  nlohmann::json noServico;
};

TEST_F(PlanoPeloCanal, ThePlanSeenIsApprovedHereAndCarriedOut) {
  EXPECT_EQ(executar(pedido()), (Json{{"ok", true},
                                      {"operation", "plan.execute"},
                                      {"state", "accepted"},
                                      {"approvalId", teste::kAprovacao}}));
  EXPECT_EQ(pedidosQueTerminamEm("POST", "/aprovar").size(), 1u);
  EXPECT_EQ(planoGuardado(conversa->id(), resposta),
            (zerezi::PlanoDoTurno{teste::kPlano, "aprovado", "aparelho-1", teste::kAprovacao}));
}

TEST_F(PlanoPeloCanal, AMalformedRequestIsRefusedBeforeTheServiceIsAsked) {
  auto com = [&](const char* chave, Json valor) {
    Json p = pedido();
    p[chave] = std::move(valor);
    return p;
  };
  auto sem = [&](const char* chave) {
    Json p = pedido();
    p.erase(chave);
    return p;
  };
  zerezi::Conversation local = *conversa;
  local.sincroniza = false;
  zerezi::Conversation semCopia = *conversa;
  semCopia.remoteId.reset();
  struct Caso {
    const char* nome;
    Json pedido;
    std::optional<zerezi::Conversation> conversa;
  };
  const std::vector<Caso> casos = {
      {"text to run", com("texto", "rm -rf /"), std::nullopt},
      {"a command", com("command", "ls"), std::nullopt},
      {"no message", sem("messageId"), std::nullopt},
      {"blank message", com("messageId", ""), std::nullopt},
      {"upper-case revision", com("expectedRevision", std::string(64, 'A')), std::nullopt},
      {"short revision", com("expectedRevision", std::string(63, 'a')), std::nullopt},
      {"local conversation", pedido(), local},
      {"no server copy", pedido(), semCopia},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    servico.esquecerPedidos();
    EXPECT_EQ(recusa(caso.pedido, caso.conversa), "plan_request_invalid");
    EXPECT_TRUE(servico.pedidos().empty());
  }
}

TEST_F(PlanoPeloCanal, AnotherRevisionOrAnotherDevicesApprovalIsAConflict) {
  Json outra = pedido();
  outra["expectedRevision"] = std::string(64, 'b');
  EXPECT_EQ(recusa(outra), "plan_revision_conflict");
  noServico["estado"] = "aprovado";
  noServico["executor"] = "aparelho-2";
  EXPECT_EQ(recusa(pedido()), "plan_revision_conflict");
  EXPECT_TRUE(pedidosQueTerminamEm("POST", "/aprovar").empty());
}

} // namespace
