// The engine's life cycle: the per-account cache, the load from the
// service, single flight and changes of account.
#include <functional>
#include <vector>

#include "dazudirs/dazudirs_api.hpp"
#include "rede/llm_exception.hpp"
#include "tests/dazudirs/motor/apoio_motor.hpp"

namespace teste_motor {
namespace {

const char* kAna = R"({"id":"d1","nome":"Ana","revisao":2})";
const char* kBia = R"({"id":"d2","nome":"Bia","revisao":5})";

TEST_F(MotorDasDazudirs, CacheReadsBackByItsRules) {
  struct Caso {
    const char* cache;
    std::function<void(const zerezi::DazudirsEstado&)> confere;
  } casos[] = {
      {R"({"modo":"desktop"})",
       [](const auto& m) {
         EXPECT_EQ(m.modoMascote, "app");
         EXPECT_TRUE(m.seguirMouse);
         EXPECT_TRUE(m.mostrarNaLista);
       }},
      {R"({"modo":"desligado","seguir_mouse":false,"lista":false,"escolhida":"d2"})",
       [](const auto& m) {
         EXPECT_EQ(m.modoMascote, "desligado");
         EXPECT_FALSE(m.seguirMouse);
         EXPECT_FALSE(m.mostrarNaLista);
         EXPECT_EQ(m.mascoteEscolhida, "d2");
       }},
      {R"({"seguir_mouse":"false","lista":0,"relatorios_no_chat":"true","preferencias_revisao":3.9})",
       [](const auto& m) {
         EXPECT_TRUE(m.seguirMouse);
         EXPECT_TRUE(m.mostrarNaLista);
         EXPECT_FALSE(m.relatoriosNoChat);
         EXPECT_EQ(m.revisaoDasPreferencias, 3);
       }},
      {R"({"legados_juntados":["x"],"legados_revisoes":{"x":4},"conversas":{"d1":"c1"},"pastas":{"d1":["/tmp/a"]},
           "fusos_enviados":{"d1":60},"atividades_pendentes":{"d1":[{"titulo":"t"}]}})",
       [](const auto& m) {
         EXPECT_TRUE(m.legadoJaJuntado("x", 4));
         EXPECT_FALSE(m.legadoJaJuntado("x", 5));
         EXPECT_EQ(m.conversaDe("d1"), "c1");
         EXPECT_EQ(m.pastasDe("d1"), std::vector<std::string>{"/tmp/a"});
         EXPECT_EQ(m.fusosEnviados.at("d1"), 60);
         EXPECT_EQ(m.atividadesPendentes.at("d1").size(), 1u);
       }},
      // The local closings apply to the cached companions as they are read.
      {R"({"missoes_encerradas":{"d1":{"o1":"concluida","o2":"removida"}},
           "dazudirs":[{"id":"d1","nome":"Ana","objetivos":[{"id":"o1","texto":"a"},{"id":"o2","texto":"b"}],
                        "rotinas":[{"id":"missao_o1","titulo":"m"}]}]})",
       [](const auto& m) {
         ASSERT_EQ(m.dazudirs.size(), 1u);
         ASSERT_EQ(m.dazudirs[0].objetivos.size(), 1u);
         EXPECT_TRUE(m.dazudirs[0].objetivos[0].feito);
         EXPECT_FALSE(m.dazudirs[0].rotinas[0].ativa);
       }},
      // A companion that does not read ends the phase: what came before stays, the rest is not read.
      {R"({"missoes_encerradas":{"d9":{"o":"removida"}},"dazudirs":[{"id":"d1","nome":"Ana","revisao":3.5}],
           "lista":false})",
       [](const auto& m) {
         EXPECT_EQ(m.missoesEncerradas.count("d9"), 1u);
         EXPECT_TRUE(m.dazudirs.empty());
         EXPECT_FALSE(m.carregada);
         EXPECT_TRUE(m.mostrarNaLista);
       }},
      {R"({nao é json)",
       [](const auto& m) {
         EXPECT_FALSE(m.carregada);
         EXPECT_EQ(m.modoMascote, "app");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cache);
    limparMotor();
    guardado = {{"dazudirs:a", c.cache}};
    nuvem.falhar("GET", "/zu/dazudirs", 503);
    base::rodar(e.carregar());
    EXPECT_FALSE(e.sincronizada);
    c.confere(e);
  }
}

TEST_F(MotorDasDazudirs, OfflineStartShowsTheCachedCompanionsAndReleasesTheirRoutines) {
  guardado["dazudirs:a"] = J{{"dazudirs", J::array({J::parse(kAna), J::parse(kBia)})}}.dump();
  nuvem.falhar("GET", "/zu/dazudirs", 503);
  std::vector<std::string> restauradas;
  e.etapas.recuperarRotinas = [&](zerezi::Dazudir d) -> base::Tarefa<void> {
    restauradas.push_back(d.id);
    co_return;
  };
  base::rodar(e.carregar());
  EXPECT_EQ(nomes(), (std::vector<std::string>{"Ana", "Bia"}));
  EXPECT_TRUE(e.carregada);
  EXPECT_FALSE(e.sincronizada);
  EXPECT_GT(avisos, 0);
  // Once from the cache and once more in the release after the failed fetch.
  EXPECT_EQ(restauradas, (std::vector<std::string>{"d1", "d2", "d1", "d2"}));
  EXPECT_FALSE(e.restaurandoRotinas);
}

TEST_F(MotorDasDazudirs, TheServiceListReplacesTheCacheAndIsSaved) {
  guardado["dazudirs:a"] = J{{"dazudirs", J::array({J::parse(kAna)})}}.dump();
  nuvem.adicionar(nlohmann::json::parse(kBia));
  nuvem.relatoriosNoChat() = true;
  std::vector<std::string> sincronizadas;
  e.etapas.sincronizarRotinas = [&](zerezi::Dazudir d, std::optional<std::vector<zerezi::RotinaDaDazudir>> antes)
      -> base::Tarefa<void> {
    sincronizadas.push_back(d.id + (antes ? ":antes" : ":nova"));
    co_return;
  };
  base::rodar(e.carregar());
  EXPECT_EQ(nomes(), std::vector<std::string>{"Bia"});
  EXPECT_TRUE(e.sincronizada);
  EXPECT_TRUE(e.relatoriosNoChat);
  EXPECT_EQ(sincronizadas, std::vector<std::string>{"d2:nova"});
  const J salvo = J::parse(guardado.at("dazudirs:a"));
  ASSERT_EQ(salvo["dazudirs"].size(), 1u);
  EXPECT_EQ(salvo["dazudirs"][0]["nome"], "Bia");
  EXPECT_EQ(salvo["relatorios_no_chat"], true);
}

TEST_F(MotorDasDazudirs, LoadsInFlightAreShared) {
  servico.reterRespostas("GET", "/zu/dazudirs");
  int prontas = 0;
  auto carregarEContar = [&]() -> base::Tarefa<void> {
    co_await e.carregar();
    ++prontas;
  };
  base::disparar(carregarEContar(), "primeira");
  base::disparar(carregarEContar(), "segunda");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() >= 1; }));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(servico.respostasRetidas(), 1);
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return prontas == 2; }));
  EXPECT_EQ(pedidosDe("GET", "/zu/dazudirs"), 1);
  EXPECT_TRUE(e.cargasEmCurso.empty());
  base::rodar(e.carregar());
  EXPECT_EQ(pedidosDe("GET", "/zu/dazudirs"), 2);
}

TEST_F(MotorDasDazudirs, AnAnswerThatArrivesAfterTheAccountChangedChangesNothing) {
  nuvem.adicionar(nlohmann::json::parse(kAna));
  nuvem.adicionar(nlohmann::json::parse(kBia), kChaveB);
  servico.reterRespostas("GET", "/zu/dazudirs");
  bool pronta = false;
  auto carregar = [&]() -> base::Tarefa<void> {
    co_await e.carregar();
    pronta = true;
  };
  base::disparar(carregar(), "carga de a");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  conta = "b";
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return pronta; }));
  EXPECT_TRUE(e.dazudirs.empty());
  EXPECT_FALSE(e.sincronizada);
  EXPECT_TRUE(guardado.empty());

  base::rodar(e.carregar());
  EXPECT_EQ(nomes(), std::vector<std::string>{"Bia"});
  EXPECT_EQ(e.contaAtual, "b");
  EXPECT_EQ(guardado.count("dazudirs:b"), 1u);
  EXPECT_EQ(guardado.count("dazudirs:a"), 0u);
}

TEST_F(MotorDasDazudirs, SigningOutAndBackStartsAgainFromTheCache) {
  nuvem.adicionar(nlohmann::json::parse(kAna));
  base::rodar(e.carregar());
  ASSERT_EQ(nomes(), std::vector<std::string>{"Ana"});
  conta = "";
  base::rodar(e.carregar());
  conta = "b";
  base::rodar(e.carregar());
  EXPECT_TRUE(e.dazudirs.empty());
  conta = "a";
  nuvem.falhar("GET", "/zu/dazudirs", 503);
  base::rodar(e.carregar());
  EXPECT_EQ(nomes(), std::vector<std::string>{"Ana"});
  EXPECT_FALSE(e.sincronizada);
}

// Cloud routines run by the person's clock: each new offset is sent once.
TEST_F(MotorDasDazudirs, TheTimeZoneGoesToCompanionsWithCloudRoutinesOncePerOffset) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"nuvem","nome":"N","rotinas":[{"id":"r","titulo":"t","onde":"nuvem"}]})"));
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"pc","nome":"P","rotinas":[{"id":"r","titulo":"t","onde":"pc"}]})"));
  base::rodar(e.carregar());
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/nuvem"), 1);
  EXPECT_EQ(corpoDoUltimo("PATCH", "/zu/dazudirs/nuvem"), J::parse(R"({"fuso":-180})"));
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/pc"), 0);

  base::rodar(e.carregar());
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/nuvem"), 1);
  // A restart reads the offsets already sent from the cache.
  limparMotor();
  base::rodar(e.carregar());
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/nuvem"), 1);

  fuso = -120;
  base::rodar(e.carregar());
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/nuvem"), 2);
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/pc"), 0);
}

TEST_F(MotorDasDazudirs, AnObjectiveClosedHereIsSentWhileTheServiceStillHasItOpen) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana","revisao":4,
      "objetivos":[{"id":"o1","texto":"Ler","feito":false}],
      "rotinas":[{"id":"missao_o1","titulo":"Ler","onde":"pc","ativa":true}]})"));
  guardado["dazudirs:a"] = R"({"missoes_encerradas":{"d1":{"o1":"concluida"}}})";
  base::rodar(e.carregar());
  const J enviado = corpoDoUltimo("PATCH", "/zu/dazudirs/d1");
  EXPECT_EQ(enviado["revisao"], 4);
  EXPECT_EQ(enviado["objetivos"][0]["feito"], true);
  EXPECT_EQ(enviado["rotinas"][0]["ativa"], false);
  EXPECT_EQ((*nuvem.dazudir("d1"))["objetivos"][0]["feito"], true);
  EXPECT_EQ(e.porId("d1")->revisao, 5);
  // The service agrees now: the next load sends nothing.
  base::rodar(e.carregar());
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/d1"), 1);
}

// A failure halfway through the service phase keeps what it applied in
// memory, but that load saves nothing; the routines are still released.
TEST_F(MotorDasDazudirs, AFailedPushLeavesTheFetchedListUnsavedAndStillReleasesRoutines) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana","rotinas":[{"id":"r","titulo":"t","onde":"nuvem"}]})"));
  nuvem.falhar("PATCH", "/zu/dazudirs/d1", 500);
  base::rodar(e.carregar());
  EXPECT_EQ(nomes(), std::vector<std::string>{"Ana"});
  EXPECT_TRUE(e.sincronizada);
  EXPECT_EQ(guardado.count("dazudirs:a"), 0u);
  EXPECT_FALSE(e.restaurandoRotinas);
  // The next load sends the offset again and saves.
  base::rodar(e.carregar());
  EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/d1"), 2);
  EXPECT_EQ(guardado.count("dazudirs:a"), 1u);
}

TEST_F(MotorDasDazudirs, LookupsAnswerFromTheList) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana","conversa_id":"dazudir-srv"})"));
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d2","nome":"Bia","conversa_id":"../fora"})"));
  base::rodar(e.carregar());
  e.mascoteEscolhida = "d2";
  EXPECT_EQ(e.escolhida()->id, "d2");
  e.mascoteEscolhida = "sumiu";
  EXPECT_EQ(e.escolhida()->id, "d1");
  EXPECT_EQ(e.idDaConversa(*e.porId("d1")), "dazudir-srv");
  // An id from the service that is unsafe as a local id is not taken.
  EXPECT_EQ(e.idDaConversa(*e.porId("d2")), "dazudir-d2");
  EXPECT_EQ(e.daConversa("dazudir-srv")->id, "d1");
  EXPECT_EQ(e.daConversa("dazudir-a-d2-123")->id, "d2");
  EXPECT_FALSE(e.daConversa("dazudir-b-d2-123"));
  EXPECT_FALSE(e.daConversa("dazudir-a-d2-12x"));
  EXPECT_TRUE(e.pastasDe("d1").empty());
  base::rodar(e.definirPastas("d1", {"/home/p"}));
  EXPECT_EQ(J::parse(guardado.at("dazudirs:a"))["pastas"]["d1"][0], "/home/p");
  e.dazudirs = {};
  EXPECT_FALSE(e.escolhida());
}

TEST_F(MotorDasDazudirs, TheServicePathAndAnswersAreNormalised) {
  endereco = servico.endereco() + "//";
  servico.responder("GET", "/zu/dazudirs", fakes::RespostaDoServico{200, R"([{"id":"d1","nome":"Ana"}])"});
  const J lista = base::rodar(zerezi::DazudirsApi::pedir("GET", ""));
  EXPECT_EQ(lista["data"][0]["id"], "d1");
  EXPECT_EQ(pedidosDe("GET", "/zu/dazudirs"), 1);
  // A bare list holds no companions for the load.
  base::rodar(e.carregar());
  EXPECT_TRUE(e.carregada);
  EXPECT_TRUE(e.dazudirs.empty());

  nuvem.adicionar(nlohmann::json::parse(kAna));
  EXPECT_EQ(base::rodar(zerezi::DazudirsApi::pedir("DELETE", "/d1")), J::object());

  conta = "";
  const auto antes = servico.pedidos().size();
  auto falha = falhaDe(zerezi::DazudirsApi::pedir("GET", ""));
  ASSERT_TRUE(falha);
  EXPECT_EQ(zerezi::textoDaFalha(falha), "Entre na sua conta Zerezi.");
  EXPECT_EQ(servico.pedidos().size(), antes);
}

} // namespace
} // namespace teste_motor
