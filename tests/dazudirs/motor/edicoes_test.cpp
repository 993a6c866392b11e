// Changes of companions against the service's revisions.
#include <functional>
#include <set>
#include <vector>

#include "rede/llm_exception.hpp"
#include "tests/dazudirs/motor/apoio_motor.hpp"

namespace teste_motor {
namespace {

const char* kAnaComListas = R"({"id":"d1","nome":"Ana","revisao":3,
    "objetivos":[{"id":"o-ler","texto":"Ler","feito":false}],
    "rotinas":[{"id":"r1","titulo":"Manhã","onde":"nuvem"}]})";

class EdicoesDaDazudir : public MotorDasDazudirs {
protected:
  void SetUp() override {
    MotorDasDazudirs::SetUp();
    nuvem.adicionar(nlohmann::json::parse(kAnaComListas));
    base::rodar(e.carregar());
    ASSERT_EQ(e.porId("d1")->revisao, 3);
  }

  std::vector<std::string> naNuvem(const char* lista, const char* campo) const {
    std::vector<std::string> r;
    for (const auto& x : (*nuvem.dazudir("d1"))[lista]) r.push_back(x[campo].get<std::string>());
    return r;
  }
  std::vector<std::string> rotinasAqui() const {
    std::vector<std::string> r;
    const auto d = e.porId("d1");
    for (const auto& x : d->rotinas) r.push_back(x.id);
    return r;
  }

  static zerezi::RotinaDaDazudir rotina(const std::string& id) {
    zerezi::RotinaDaDazudir r;
    r.id = id;
    r.titulo = id;
    return r;
  }
};

// Another device changed the list a moment ago: this device's change of the
// same list is made again on what the service holds, so neither is lost.
TEST_F(EdicoesDaDazudir, AStaleListChangeIsRemadeOnTheRefreshedCompanion) {
  const nlohmann::json maisUmObjetivo = nlohmann::json::parse(
      R"({"objetivos":[{"id":"o-ler","texto":"Ler","feito":false},{"id":"o-correr","texto":"Correr","feito":false}]})");
  const nlohmann::json maisUmaRotina = nlohmann::json::parse(
      R"({"rotinas":[{"id":"r1","titulo":"Manhã","onde":"nuvem"},{"id":"r2","titulo":"Noite","onde":"nuvem"}]})");
  struct Caso {
    const char* nome;
    nlohmann::json outroAparelho;
    std::function<base::Tarefa<void>(zerezi::DazudirsEstado&)> aqui;
    const char* lista;
    const char* campo;
    std::vector<std::string> esperado;
  } casos[] = {
      {"adicionar objetivo", maisUmObjetivo, [](auto& m) { return m.adicionarObjetivo("d1", "  Nadar "); },
       "objetivos", "texto", {"Ler", "Correr", "Nadar"}},
      {"remover objetivo", maisUmObjetivo, [](auto& m) { return m.remover("d1", "o-ler"); }, "objetivos", "texto",
       {"Correr"}},
      {"concluir objetivo", maisUmObjetivo, [](auto& m) { return m.marcar("d1", "o-ler", true); }, "objetivos", "id",
       {"o-ler", "o-correr"}},
      {"salvar rotina", maisUmaRotina, [](auto& m) { return m.salvarRotina("d1", rotina("r3")); }, "rotinas", "id",
       {"r1", "r2", "r3"}},
      {"remover rotina", maisUmaRotina, [](auto& m) { return m.removerRotina("d1", "r1"); }, "rotinas", "id", {"r2"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    nuvem.mudarEmOutroAparelho("d1", nlohmann::json::parse(kAnaComListas));
    base::rodar(e.carregar());
    nuvem.mudarEmOutroAparelho("d1", c.outroAparelho);
    const int antes = pedidosDe("PATCH", "/zu/dazudirs/d1");
    base::rodar(c.aqui(e));
    EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/d1") - antes, 2);
    EXPECT_EQ(naNuvem(c.lista, c.campo), c.esperado);
    EXPECT_EQ(e.porId("d1")->revisao, (*nuvem.dazudir("d1"))["revisao"].get<std::int64_t>());
    if (std::string(c.nome) == "concluir objetivo") {
      EXPECT_EQ((*nuvem.dazudir("d1"))["objetivos"][0]["feito"], true);
    }
  }
}

TEST_F(EdicoesDaDazudir, OnlyNameAndLookOrOneKeyAreRetriedAfterAStaleRevision) {
  struct Caso {
    const char* mudanca;
    bool passa;
  } casos[] = {
      {R"({"nome":"Ana Clara","aparencia":{"tipo":"personagem","id":"gota","cor":"#00FF00"}})", true},
      {R"({"estado":"pausada"})", true},
      {R"({"objetivos":[],"rotinas":[]})", false},
      {R"({"nome":"Outra","estado":"ativa"})", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mudanca);
    base::rodar(e.carregar());
    nuvem.mudarEmOutroAparelho("d1", nlohmann::json::object());
    const auto mudanca = J::parse(c.mudanca);
    auto falha = falhaDe(e.editar("d1", mudanca));
    if (c.passa) {
      EXPECT_FALSE(falha);
      for (const auto& [k, v] : mudanca.items()) EXPECT_EQ((*nuvem.dazudir("d1"))[k], nlohmann::json::parse(v.dump()));
    } else {
      ASSERT_TRUE(falha);
      EXPECT_EQ(zerezi::mensagemDeErroDaDazudir(falha),
                "Esta Dazudir mudou em outro aparelho. Atualize e tente de novo.");
    }
  }
  EXPECT_EQ(zerezi::mensagemDeErroDaDazudir(std::make_exception_ptr(zerezi::LlmException("x", {.status = 500}))),
            "Não foi possível salvar. Tente novamente.");
}

TEST_F(EdicoesDaDazudir, AnAnswerWithoutTheCompanionKeepsTheOldOneWithTheChangeWrittenOver) {
  servico.responder("PATCH", "/zu/dazudirs/d1", fakes::RespostaDoServico{200, R"({"ok":true})"});
  base::rodar(e.editar("d1", J{{"nome", "Nova"}}));
  EXPECT_EQ(e.porId("d1")->nome, "Nova");
  EXPECT_EQ(e.porId("d1")->revisao, 3);
  EXPECT_EQ(J::parse(guardado.at("dazudirs:a"))["dazudirs"][0]["nome"], "Nova");
}

TEST_F(EdicoesDaDazudir, AChangeCarriesItsRevisionAndTimeZoneAndRunsTheOtherFeaturesSteps) {
  std::vector<std::string> passos;
  e.etapas.atualizarInstrucao = [&](zerezi::Dazudir d) -> base::Tarefa<void> {
    passos.push_back("instrucao:" + d.nome);
    co_return;
  };
  e.etapas.sincronizarRotinas = [&](zerezi::Dazudir d, std::optional<std::vector<zerezi::RotinaDaDazudir>> antes)
      -> base::Tarefa<void> {
    passos.push_back("rotinas:" + std::to_string(d.rotinas.size()) + "/" + std::to_string(antes ? antes->size() : 99));
    co_return;
  };
  base::rodar(e.salvarRotina("d1", rotina("r2")));
  const J enviado = corpoDoUltimo("PATCH", "/zu/dazudirs/d1");
  EXPECT_EQ(enviado["revisao"], 3);
  EXPECT_EQ(enviado["fuso"], -180);
  EXPECT_EQ(passos, (std::vector<std::string>{"instrucao:Ana", "rotinas:2/1"}));
  EXPECT_EQ(e.porId("d1")->revisao, 4);
}

TEST_F(EdicoesDaDazudir, SavingARoutineMovesItToTheEnd) {
  base::rodar(e.salvarRotina("d1", rotina("r2")));
  base::rodar(e.salvarRotina("d1", rotina("r3")));
  auto mudada = rotina("r2");
  mudada.titulo = "mudada";
  base::rodar(e.salvarRotina("d1", mudada));
  EXPECT_EQ(rotinasAqui(), (std::vector<std::string>{"r1", "r3", "r2"}));
  EXPECT_EQ(e.porId("d1")->rotinas.back().titulo, "mudada");
}

TEST_F(EdicoesDaDazudir, AMissionObjectiveClosedHereSticksAndItsMissionStaysOff) {
  base::rodar(e.salvarRotina("d1", rotina("missao_o-ler")));
  std::vector<std::string> desligadas;
  zerezi::DazudirsEstado::Ganchos g = e.ganchos();
  g.desligarAutomacao = [&](std::string id) -> base::Tarefa<void> {
    desligadas.push_back(id);
    co_return;
  };
  e.usar(g);
  base::rodar(e.marcar("d1", "o-ler", true));
  EXPECT_EQ(desligadas, std::vector<std::string>{"dazudir:d1:missao_o-ler"});
  EXPECT_EQ(e.missoesEncerradas["d1"]["o-ler"], "concluida");
  EXPECT_EQ((*nuvem.dazudir("d1"))["objetivos"][0]["feito"], true);

  // Reopened: the objective is open again, its mission stays off through later loads.
  base::rodar(e.marcar("d1", "o-ler", false));
  EXPECT_EQ(e.missoesEncerradas["d1"]["o-ler"], "inativa");
  base::rodar(e.carregar());
  EXPECT_FALSE(e.porId("d1")->objetivos[0].feito);
  const auto depois = e.porId("d1");
  for (const auto& r : depois->rotinas) {
    if (r.id == "missao_o-ler") {
      EXPECT_FALSE(r.ativa);
    }
  }
}

TEST_F(EdicoesDaDazudir, DeletingRemovesWhatThisComputerKeptAndOnlyAnOpenedConversation) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d2","nome":"Bia"})"));
  base::rodar(e.carregar());
  std::set<std::string> locais = {"c-da-ana", "dazudir-d2-nao"};
  std::vector<std::string> apagadas;
  zerezi::DazudirsEstado::Ganchos g = e.ganchos();
  g.temConversaLocal = [&](std::string id) -> base::Tarefa<bool> { co_return locais.count(id) > 0; };
  g.apagarConversaLocal = [&](std::string id) -> base::Tarefa<void> {
    apagadas.push_back(id);
    co_return;
  };
  e.usar(g);
  e.conversas["d1"] = "c-da-ana";
  base::rodar(e.definirPastas("d1", {"/p"}));
  base::rodar(e.excluir("d1"));
  base::rodar(e.excluir("d2"));
  EXPECT_EQ(apagadas, std::vector<std::string>{"c-da-ana"});
  EXPECT_TRUE(e.dazudirs.empty());
  EXPECT_TRUE(e.pastasDe("d1").empty());
  EXPECT_FALSE(nuvem.dazudir("d1"));

  // A failed delete changes nothing here.
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d3","nome":"Cris"})"));
  base::rodar(e.carregar());
  nuvem.falhar("DELETE", "/d3", 500);
  EXPECT_TRUE(falhaDe(e.excluir("d3")));
  EXPECT_TRUE(e.porId("d3"));
}

TEST_F(EdicoesDaDazudir, SignedOutEveryChangeFailsAtOnceAndSendsNothing) {
  conta = "";
  const auto antes = servico.pedidos().size();
  const std::vector<std::function<base::Tarefa<void>()>> operacoes = {
      [&] { return e.editar("d1", J{{"nome", "x"}}); },
      [&] { return e.adicionarObjetivo("d1", "x"); },
      [&] { return e.excluir("d1"); },
      [&] { return e.reiniciar("d1"); },
      [&] { return e.executarRotina("d1", "r1"); },
      [&] { return e.remover("d1", "o-ler"); },
      [&]() -> base::Tarefa<void> {
        auto criar = e.criar("x", zerezi::AparenciaDaDazudir{}, false);
        co_await std::move(criar);
      },
  };
  for (const auto& op : operacoes) {
    auto falha = falhaDe(op());
    ASSERT_TRUE(falha);
    EXPECT_EQ(zerezi::textoDaFalha(falha), "Entre na sua conta Zerezi.");
  }
  EXPECT_EQ(servico.pedidos().size(), antes);
}

TEST_F(EdicoesDaDazudir, AnIdNotInTheListFailsOrDoesNothingByOperation) {
  EXPECT_TRUE(falhaDe(e.adicionarObjetivo("outra", "x")));
  EXPECT_TRUE(falhaDe(e.salvarRotina("outra", rotina("r"))));
  EXPECT_TRUE(falhaDe(e.removerRotina("outra", "r")));
  EXPECT_TRUE(falhaDe(e.marcar("outra", "o", false)));
  const auto antes = servico.pedidos().size();
  EXPECT_FALSE(falhaDe(e.editar("outra", J{{"nome", "x"}})));
  EXPECT_FALSE(falhaDe(e.marcar("outra", "o", true)));
  EXPECT_EQ(servico.pedidos().size(), antes);
}

class CriacaoDaDazudir : public MotorDasDazudirs {};

TEST_F(CriacaoDaDazudir, TheFirstCompanionWaitsForTheServiceList) {
  nuvem.falhar("GET", "/zu/dazudirs", 503);
  auto falha = falhaDe(e.criar("Ana", {}, true));
  ASSERT_TRUE(falha);
  EXPECT_EQ(zerezi::textoDaFalha(falha), "Sem conexão com a sua conta. Tente novamente.");
  EXPECT_EQ(pedidosDe("POST", "/zu/dazudirs"), 0);

  // One made on another device meanwhile wins.
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d9","nome":"De lá"})"));
  const zerezi::Dazudir primeira = base::rodar(e.criar("Ana", {}, true));
  EXPECT_EQ(primeira.id, "d9");
  EXPECT_EQ(pedidosDe("POST", "/zu/dazudirs"), 0);

  const zerezi::Dazudir nova = base::rodar(e.criar("  Bia ", {}, false));
  EXPECT_EQ(nova.nome, "Bia");
  EXPECT_EQ(corpoDoUltimo("POST", "/zu/dazudirs"),
            J::parse(R"({"aparencia":{"cor":"#6574CF","id":"bit","tipo":"mascote"},"fuso":-180,"nome":"Bia"})"));
  EXPECT_EQ(nomes(), (std::vector<std::string>{"De lá", "Bia"}));
  EXPECT_EQ(e.fusosEnviados.at(nova.id), -180);
}

} // namespace
} // namespace teste_motor
