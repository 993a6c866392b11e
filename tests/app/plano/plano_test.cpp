// Plan mode from the request to the approved plan carried out, with the fake
// provider answering the turns and the fake account service the plan calls.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/plano/apoio_plano.hpp"

namespace {

using nlohmann::json;
using teste::kAprovacao;
using teste::kPlano;
using zerezi::ContentPart;
using zerezi::Message;
using zerezi::PlanoDaConversa;
using zerezi::PlanoDoTurno;
using zerezi::ResultadoEnvio;

class ModoPlano : public teste::PlanoTeste {
protected:
  std::string erroDe(base::Tarefa<void> t) {
    try {
      base::rodar(std::move(t));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(ModoPlano, FromTheRequestToTheApprovedPlanCarriedOut) {
  auto c = abrir("Plano");
  base::rodar(planoDaConversa(*estado).definirModoPlano(c.id(), true));
  ASSERT_TRUE(planoDaConversa(*estado).modoPlanoEm(c.id()));
  const std::string editado = kPlano + "\n- também o README";
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {resposta({kPlano}), resposta({"Feito."})});

  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("planeje a mudança", {})), ResultadoEnvio::enviado);

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(PlanoDaConversa::planoDe(ms[0]), (PlanoDoTurno{"", "pedido", "", ""}));
  EXPECT_EQ(ms[0].text(), "planeje a mudança");
  ASSERT_EQ(ms[1].status, "completed");
  EXPECT_EQ(PlanoDaConversa::planoDe(ms[1]), PlanoDoTurno{kPlano});
  const std::string resposta = ms[1].id();

  base::rodar(planoDaConversa(*estado).editarPlano(c.id(), resposta, editado));
  auto edicoes = pedidosQueTerminamEm("PUT", "/plano/" + resposta);
  ASSERT_EQ(edicoes.size(), 1u);
  EXPECT_EQ(edicoes[0].caminho, "/zu/conversations/srv-" + c.id() + "/plano/" + resposta);
  EXPECT_EQ(json::parse(edicoes[0].corpo),
            (json{{"texto", editado}, {"expected_revision", PlanoDaConversa::_hashDoPlano(kPlano)}}));
  EXPECT_EQ(planoGuardado(c.id(), resposta), PlanoDoTurno{editado});

  aprovacao = aprovada(editado);
  base::rodar(planoDaConversa(*estado).aprovarPlano(c.id(), resposta));
  auto aprovacoes = pedidosQueTerminamEm("POST", "/aprovar");
  ASSERT_EQ(aprovacoes.size(), 1u);
  EXPECT_EQ(json::parse(aprovacoes[0].corpo),
            (json{{"expected_revision", PlanoDaConversa::_hashDoPlano(editado)}, {"aparelho_id", "aparelho-1"}}));
  EXPECT_FALSE(planoDaConversa(*estado).modoPlanoEm(c.id()));
  EXPECT_EQ(planoGuardado(c.id(), resposta), (PlanoDoTurno{editado, "aprovado", "aparelho-1", kAprovacao}));

  // The execution is an ordinary turn: no plan request, so it may edit files.
  ASSERT_TRUE(teste::esperarAte([&] {
    auto l = linhas(c.id());
    return l.size() == 4 && l[3].status == "completed";
  }));
  ms = linhas(c.id());
  EXPECT_EQ(ms[2].id(), kAprovacao);
  EXPECT_EQ(ms[2].role, "user");
  EXPECT_EQ(ms[2].text(), "Execute o plano aprovado abaixo:\n\n" + editado);
  EXPECT_FALSE(PlanoDaConversa::planoDe(ms[2]));
  EXPECT_EQ(ms[3].text(), "Feito.");
  EXPECT_EQ(ms[3].parentId, kAprovacao);
  EXPECT_FALSE(PlanoDaConversa::planoDe(ms[3]));
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_EQ(historico(provedor.pedidos()[1]).back().second, "Execute o plano aprovado abaixo:\n\n" + editado);

  // Recovery finds the plan carried out: nothing new is asked or written.
  base::rodar(planoDaConversa(*estado)._recuperarPlanosAprovados(c.id()));
  EXPECT_EQ(linhas(c.id()).size(), 4u);
  EXPECT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_EQ(pedidosQueTerminamEm("POST", "/aprovar").size(), 1u);
}

TEST_F(ModoPlano, AnApprovedPlanWithoutAnswerIsCarriedOutOnceByRecovery) {
  auto [c, r] = comRascunho();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  // Approved on the service earlier, the execution never ran here.
  base::rodar(planoDaConversa(*estado)._gravarPlano(r, PlanoDoTurno{kPlano, "aprovado", "aparelho-1", kAprovacao}));

  base::rodar(planoDaConversa(*estado)._recuperarPlanosAprovados(c.id()));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 4 && !ocupada(c.id()); }));
  base::rodar(planoDaConversa(*estado)._recuperarPlanosAprovados(c.id()));

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 4u);
  EXPECT_EQ(ms[2].id(), kAprovacao);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(pedidosQueTerminamEm("POST", "/aprovar").size(), 1u);
}

TEST_F(ModoPlano, AnOldUnansweredExecutionThatIsNoLongerLastIsNotRunAgain) {
  auto [c, r] = comRascunho();
  base::rodar(planoDaConversa(*estado)._gravarPlano(r, PlanoDoTurno{kPlano, "aprovado", "aparelho-1", kAprovacao}));
  Message execucao(kAprovacao, c.id(), "user",
                   {ContentPart::text("Execute"), ContentPart::metadado(kAprovacao, "plano_aprovado")}, 1700, 1700);
  base::rodar(db->upsertMessage(execucao));
  base::rodar(db->upsertMessage(Message("depois", c.id(), "user", {ContentPart::text("outra coisa")}, 1800, 1800)));

  EXPECT_EQ(erroDe(planoDaConversa(*estado).aprovarPlano(c.id(), r.id(), true)),
            "Este plano não está disponível para aprovação.");
  EXPECT_TRUE(provedor.pedidos().empty());
  EXPECT_EQ(linhas(c.id()).size(), 4u);
}

TEST_F(ModoPlano, AnApprovalReplyThatDoesNotMatchStoresNothing) {
  const std::string dezenove(19, 'a');
  const std::vector<std::pair<std::string, fakes::RespostaDoServico>> casos{
      {"id de 19", aprovada(kPlano, dezenove)},
      {"id com branco", aprovada(kPlano, "aprov 0123456789abcdef")},
      {"outro executor", aprovada(kPlano, kAprovacao, "aparelho-2")},
      {"outro texto", aprovada("outro plano")},
  };
  for (const auto& [nome, r] : casos) {
    SCOPED_TRACE(nome);
    auto [c, m] = comRascunho();
    aprovacao = r;
    EXPECT_EQ(erroDe(planoDaConversa(*estado).aprovarPlano(c.id(), m.id())), "Referência bloqueada.");
    EXPECT_EQ(planoGuardado(c.id(), m.id()), PlanoDoTurno{kPlano});
    EXPECT_EQ(linhas(c.id()).size(), 2u);
  }
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(ModoPlano, OnlyADraftWithItsThreeSectionsCanBeApproved) {
  auto [c, m] = comRascunho("## Passos\n1. ler\n## Riscos\n- nenhum");
  EXPECT_EQ(erroDe(planoDaConversa(*estado).aprovarPlano(c.id(), m.id())),
            "Este plano não está disponível para aprovação.");
  EXPECT_TRUE(pedidosQueTerminamEm("POST", "/aprovar").empty());
}

TEST_F(ModoPlano, EditsAcceptUpTo32000CharactersAndIgnoreBlanks) {
  auto [c, m] = comRascunho();
  base::rodar(planoDaConversa(*estado).editarPlano(c.id(), m.id(), std::string(32001, 'x')));
  base::rodar(planoDaConversa(*estado).editarPlano(c.id(), m.id(), "  \n "));
  EXPECT_TRUE(pedidosQueTerminamEm("PUT", "/plano/" + m.id()).empty());

  const std::string limite(32000, 'x');
  base::rodar(planoDaConversa(*estado).editarPlano(c.id(), m.id(), limite));
  EXPECT_EQ(pedidosQueTerminamEm("PUT", "/plano/" + m.id()).size(), 1u);
  EXPECT_EQ(planoGuardado(c.id(), m.id()), PlanoDoTurno{limite});
}

TEST_F(ModoPlano, SwitchingOnIsRefusedOutsideOwnChatsAndOffAlwaysWorks) {
  auto zu = gravarConversa("ZU", 1000);
  zu.zu = true;
  base::rodar(db->upsertConversation(zu));
  auto encontrada = gravarConversa("Achada", 1000);
  encontrada.origem = "Agentes encontrados";
  base::rodar(db->upsertConversation(encontrada));
  const std::string individuais = "Modo Plano está disponível em conversas individuais com ferramentas locais.";
  for (const std::string& id : {zu.id(), encontrada.id(), std::string("nao-existe")}) {
    EXPECT_EQ(erroDe(planoDaConversa(*estado).definirModoPlano(id, true)), individuais);
    EXPECT_FALSE(planoDaConversa(*estado).modoPlanoEm(id));
  }
  auto alheia = gravarConversa("De outra conta", 1000);
  alheia.conta = "bia@exemplo.com";
  base::rodar(db->upsertConversation(alheia));
  EXPECT_EQ(erroDe(planoDaConversa(*estado).definirModoPlano(alheia.id(), true)), "A conta mudou durante o envio.");

  EXPECT_EQ(erroDe(planoDaConversa(*estado).definirModoPlano("nao-existe", false)), "");

  // Signed out, no conversation belongs to an account that could record plans:
  // the refusal says so instead of blaming a change of account.
  auto propria = gravarConversa("Minha", 1000);
  base::rodar(store->setContaLocal(""));
  EXPECT_EQ(erroDe(planoDaConversa(*estado).definirModoPlano(propria.id(), true)),
            "Entre na sua conta para usar o Modo Plano.");
  EXPECT_FALSE(planoDaConversa(*estado).modoPlanoEm(propria.id()));
}

TEST_F(ModoPlano, PlanModeIsOffAfterARestart) {
  auto c = abrir("Plano");
  base::rodar(planoDaConversa(*estado).definirModoPlano(c.id(), true));
  reabrir();
  EXPECT_FALSE(planoDaConversa(*estado).modoPlanoEm(c.id()));
}

TEST_F(ModoPlano, APlanOver32000CharactersFailsTheTurn) {
  auto c = abrir("Plano");
  base::rodar(planoDaConversa(*estado).definirModoPlano(c.id(), true));
  provedor.responder("POST", "/v1/chat/completions", resposta({std::string(32001, 'p')}));

  base::rodar(motorDeTurnos(*estado).send("planeje", {}));

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].status, "failed");
  EXPECT_EQ(ms[1].error, "O plano excedeu 32 mil caracteres. Peça uma versão mais curta.");
  EXPECT_FALSE(PlanoDaConversa::planoDe(ms[1]));
}

// A plan only reads: even where the conversation searches the web, the
// provider is not asked to search for it.
TEST_F(ModoPlano, APlanningTurnDoesNotAskTheProvidersOwnSearch) {
  provedoresEMotores(*estado).providers[0].supportsWeb = true;
  auto c = gravarConversa("Plano", 1000);
  c.web = true;
  c.webMode = "on";
  base::rodar(db->upsertConversation(c));
  base::rodar(
      operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {resposta({"Claro."}), resposta({kPlano})});

  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("Oi", {})), ResultadoEnvio::enviado);
  base::rodar(planoDaConversa(*estado).definirModoPlano(c.id(), true));
  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("planeje a mudança", {})), ResultadoEnvio::enviado);

  ASSERT_EQ(provedor.pedidos().size(), 2u);
  const auto& conversa = provedor.pedidos()[0];
  const auto& plano = provedor.pedidos()[1];
  EXPECT_EQ(json::parse(conversa.corpo).value("web_search", false), true);
  EXPECT_EQ(conversa.cabecalho("x-zerezi-web"), "on");
  EXPECT_FALSE(json::parse(plano.corpo).contains("web_search"));
  EXPECT_EQ(plano.cabecalho("x-zerezi-web"), "off");
}

} // namespace

namespace {

// A plan turn whose conversation or engine changed after plan mode was
// switched on is refused once its answer exists, before any request.
class MotorDoPlano : public teste::PlanoTeste {};

TEST_F(MotorDoPlano, UmTurnoQueNaoPodePlanejarComSeguracaFalhaSemPedirNada) {
  zerezi::ProviderProfile oficial("oficial-claude");
  oficial.name = "Claude";
  oficial.access = zerezi::ProviderAccess::contaOficial;
  oficial.runtimeId = "claude";
  oficial.model = "claude-x";
  provedoresEMotores(*estado).providers.push_back(oficial);
  struct Caso {
    const char* nome;
    std::function<void(zerezi::Conversation&)> mudar;
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"ZU", [](zerezi::Conversation& c) { c.zu = true; },
       "Para planejar com segurança, escolha um modelo por API ou a IA local."},
      {"agentes encontrados", [](zerezi::Conversation& c) { c.origem = "Agentes encontrados"; },
       "Para planejar com segurança, escolha um modelo por API ou a IA local."},
      {"cliente oficial sem plano",
       [](zerezi::Conversation& c) {
         c.providerId = "oficial-claude";
         c.model = "claude-x";
       },
       "O Plano com a assinatura Claude Code ainda não tem isolamento de políticas gerenciadas auditado. Use uma API "
       "ou IA local."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto c = abrir(caso.nome);
    std::vector<ContentPart> partes{ContentPart::text("planeje a mudança")};
    PlanoDaConversa::marcarPedidoDePlano(partes);
    Message q(zerezi::NucleoDoEstado::newId(), c.id(), "user", partes, 1500, 1500);
    base::rodar(db->upsertMessage(q));
    caso.mudar(c);
    base::rodar(db->upsertConversation(c));
    const auto antes = provedor.pedidos().size();
    base::rodar(motorDeTurnos(*estado)._generate(c, std::nullopt, q));
    const auto ms = linhas(c.id());
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[1].status, "failed");
    EXPECT_EQ(ms[1].error.value_or(""), caso.erro);
    EXPECT_EQ(provedor.pedidos().size(), antes);
  }
}

} // namespace
