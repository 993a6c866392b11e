// One application at a time per server id, the local match of a server
// conversation, the event stream's pull of one, and the rebuild rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aplicacao_remota.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "core/memoria_projeto/retomada_remota.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/app/retrato_remoto/apoio.hpp"
#include "tests/comum/laco.hpp"

using nlohmann::json;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;

namespace {

TEST(RegrasDaReconstrucao, OriginAndCodeMode) {
  struct Caso {
    const char* clientId;
    const char* idLocal;
    const char* origemRemotaLocal;
    const char* esperada;
  };
  for (const Caso& c : std::vector<Caso>{{"L", "L", "", ""},
                                         {"", "L", "", "S"},
                                         {"X", "L", "", "S"},
                                         {"L", "L", "antiga", "antiga"},
                                         {"", "L", "antiga", "antiga"}})
    EXPECT_EQ(zerezi::origemRemotaAoReconstruir(c.clientId, c.idLocal, "S", c.origemRemotaLocal), c.esperada)
        << c.clientId << "/" << c.origemRemotaLocal;

  EXPECT_FALSE(zerezi::codigoAoReconstruir(false, "  "));
  EXPECT_TRUE(zerezi::codigoAoReconstruir(false, "site"));
  EXPECT_FALSE(zerezi::codigoAoReconstruir(true, "site"));
  EXPECT_EQ(zerezi::origemAoReconstruir("local", ""), "local");
  EXPECT_EQ(zerezi::origemAoReconstruir("local", "web"), "web");
}

TEST(MetadadosLocais, FillOnlyWhatTheServerCopyLacks) {
  Message local("l", "c", "assistant",
                {ContentPart::text("t"), ContentPart::metadado("m1", "mencao"), ContentPart::metadado("m2", "mencao"),
                 ContentPart::metadado("a", "plano_aprovado")},
                1, 1);
  local.parentId = "pai-local";
  local.reasoning = "r";
  local.tokensIn = 1;
  local.tokensOut = 2;
  local.duracaoMs = 3;
  local.compacted = true;
  Message nova("n", "c", "assistant", {ContentPart::text("t"), ContentPart::metadado("b", "plano_aprovado")}, 1, 1);
  nova.tokensOut = 20;
  zerezi::preservarMetadadosLocais(nova, &local);
  EXPECT_EQ(nova.parentId, "pai-local");
  EXPECT_EQ(nova.reasoning, "r");
  EXPECT_EQ(nova.tokensIn, 1);
  EXPECT_EQ(nova.tokensOut, 20);
  EXPECT_EQ(nova.duracaoMs, 3);
  EXPECT_TRUE(nova.compacted);
  ASSERT_EQ(nova.parts.size(), 4u);
  EXPECT_EQ(nova.parts[1].text(), "b"); // its own approval; the local one is not added
  EXPECT_EQ(nova.parts[2].text(), "m1");
  EXPECT_EQ(nova.parts[3].text(), "m2");

  Message sozinha = nova;
  zerezi::preservarMetadadosLocais(sozinha, nullptr);
  EXPECT_EQ(sozinha, nova);
}

TEST(MetadadosLocais, AnInterruptedLocalRunMeetsAnAnswerCompletedElsewhere) {
  Message local("srv:m2", "c", "assistant", {ContentPart::text("meio")}, 1, 1);
  local.execucao = zerezi::ExecucaoDaTarefa::fromJson(json{
      {"etapa", "interrompida"},
      {"retomada_disponivel", true},
      {"exige_verificacao", true},
      {"diario",
       {{{"id", "a"}, {"assinatura", "s1"}, {"estado", "concluida"}, {"ok", true}, {"tem_efeito", true}},
        {{"id", "b"}, {"assinatura", "s2"}, {"estado", "concluida"}, {"ok", true}, {"tem_efeito", false}},
        {{"id", "c"}, {"assinatura", "s3"}, {"estado", "incerta"}, {"tem_efeito", true}}}}}
                                                          .dump());
  ASSERT_TRUE(local.execucao);
  const json prova = {{"estado", "concluida"}, {"persistencia_confirmada", true}, {"acoes_confirmadas", 1},
                      {"id_handoff", "h-1"}};
  auto recebida = [](const std::string& texto, std::optional<json> execucao) {
    Message m("srv:m2", "c", "assistant", {ContentPart::text(texto)}, 1, 900);
    if (execucao) m.execucao = zerezi::ExecucaoDaTarefa::fromJson(execucao->dump());
    return m;
  };

  // Refused: the local record, still interrupted, with a blocked proof of what it confirmed.
  const std::string sem = zerezi::retomada_duravel::kPendenciaSemComprovante;
  json semId = prova;
  semId.erase("id_handoff");
  struct Caso {
    const char* nome;
    std::optional<json> execucao;
  };
  const std::vector<Caso> recusadas = {
      {"no record", std::nullopt},
      {"no proof", json{{"origem_retomada_id", "srv:m2"}}},
      {"no hand-off id", json{{"origem_retomada_id", "srv:m2"}, {"comprovante", semId}}},
      {"another origin", json{{"origem_retomada_id", "outra"}, {"comprovante", prova}}},
  };
  for (const auto& caso : recusadas) {
    Message m = recebida("tudo pronto", caso.execucao);
    zerezi::preservarMetadadosLocais(m, &local);
    EXPECT_EQ(m.status, "blocked") << caso.nome;
    EXPECT_EQ(m.error, "handoff_sem_comprovante") << caso.nome;
    ASSERT_TRUE(m.execucao) << caso.nome;
    const json j = m.execucao->toJson();
    EXPECT_EQ(j["etapa"], "interrompida") << caso.nome;
    EXPECT_EQ(j["retomada_disponivel"], true) << caso.nome;
    EXPECT_EQ(j["pendencias"], json::array({sem})) << caso.nome;
    EXPECT_EQ(j["atualizada_em"], 900) << caso.nome;
    const json& c = j["comprovante"];
    EXPECT_EQ(c["estado"], "bloqueada") << caso.nome;
    EXPECT_EQ(c["tipo"], "alteracao_codigo") << caso.nome;
    EXPECT_EQ(c["persistencia_confirmada"], false) << caso.nome;
    EXPECT_EQ(c["acoes_confirmadas"], 1) << caso.nome << ": only ended effects count";
    EXPECT_EQ(c["gerado_em"], 900) << caso.nome;
    EXPECT_EQ(c["falhas"], json::array({sem})) << caso.nome;
    EXPECT_EQ(c["pendencias"], json::array({sem})) << caso.nome;
    EXPECT_EQ(c.value("id_handoff", ""), "") << caso.nome;
  }
  // Refused again, the pending item is not written twice.
  Message primeira = recebida("tudo pronto", std::nullopt);
  zerezi::preservarMetadadosLocais(primeira, &local);
  Message segunda = recebida("tudo pronto", std::nullopt);
  zerezi::preservarMetadadosLocais(segunda, &primeira);
  EXPECT_EQ(segunda.execucao->pendencias, std::vector<std::string>{sem});

  // Accepted: the server copy keeps its own record and the proof in it.
  Message comProva = recebida("tudo pronto", json{{"etapa", "concluida"}, {"origem_retomada_id", "srv:m2"},
                                                  {"comprovante", prova}});
  const auto propria = comProva.execucao;
  zerezi::preservarMetadadosLocais(comProva, &local);
  EXPECT_EQ(comProva.status, "completed");
  EXPECT_FALSE(comProva.error);
  EXPECT_EQ(comProva.execucao, propria);
  EXPECT_EQ(comProva.execucao->etapaEfetiva(), "concluida");

  // A server copy without text changes nothing of the kind.
  Message vazia("srv:m2", "c", "assistant", {}, 1, 1);
  zerezi::preservarMetadadosLocais(vazia, &local);
  EXPECT_EQ(vazia.status, "completed");
  EXPECT_EQ(vazia.execucao->etapa, "interrompida");
}

class AplicacaoRemotaTest : public teste::RetratoTeste {
protected:
  Conversation local(const std::string& titulo, std::optional<std::string> remoto = {}, std::int64_t revisao = 0) {
    Conversation c(zerezi::NucleoDoEstado::newId(), "ana@x.com", "conta", "", titulo, 500, 600);
    c.remoteId = std::move(remoto);
    c.revision = revisao;
    base::rodar(db->upsertConversation(c));
    return c;
  }
  // A conversation whose file answers after `atraso`, so its application is still running.
  zerezi::ZuConversation lenta(const std::string& id, std::int64_t revisao, const std::string& arquivo,
                               std::chrono::milliseconds atraso, const std::string& titulo = "lenta") {
    servico.responder("GET", "/zu/library/files/" + arquivo, fakes::RespostaDoServico{200, "x", {}, atraso});
    json fala = teste::falaDoServidor("m1", "user", "oi");
    fala["files"] = json::array({{{"id", arquivo}, {"name", "a.txt"}, {"index", 0}}});
    return teste::conversaDoServidor(id, revisao, json::array({fala}), "", titulo);
  }
  // Starts an application; the flag turns 1 on success, 2 on failure.
  void iniciar(zerezi::ZuConversation c, int& fim) {
    base::disparar(
        [](zerezi::AppState& s, zerezi::ProviderProfile p, zerezi::ZuConversation c, int& fim) -> base::Tarefa<void> {
          try {
            auto a = aplicacaoRemota(s).aplicarConversaDaConta(&p, std::move(c));
            co_await std::move(a);
            fim = 1;
          } catch (...) {
            fim = 2;
          }
        }(*estado, perfil, std::move(c), fim),
        "aplicar");
  }
  // Its video carries a length that is not a number: the build fails outside any file's guard.
  static zerezi::ZuConversation quebrada(const std::string& id, std::int64_t revisao) {
    json fala = teste::falaDoServidor("m1", "assistant", "vídeo");
    fala["files"] = json::array({{{"id", "f1"}, {"index", 0}, {"video", {{"id", std::string(32, 'd')}, {"duracao", "longa"}}}}});
    return teste::conversaDoServidor(id, revisao, json::array({fala}));
  }
};

TEST_F(AplicacaoRemotaTest, ApplicationsOfOneIdRunInTurnEvenAfterAFailure) {
  const std::string arquivo(32, 'a');
  // The newer one is slow; the older one asked right after must wait and then find nothing to do.
  int primeira = 0, segunda = 0;
  iniciar(lenta("srv1", 3, arquivo, std::chrono::milliseconds(150)), primeira);
  iniciar(lenta("srv1", 2, std::string(32, 'b'), std::chrono::milliseconds(0), "velha"), segunda);
  ASSERT_TRUE(teste::esperarAte([&] { return primeira && segunda; }));
  EXPECT_EQ(primeira, 1);
  EXPECT_EQ(segunda, 1);
  EXPECT_EQ(porRemoto("srv1")->title, "lenta");
  for (const auto& p : downloads()) EXPECT_EQ(p.caminho, "/zu/library/files/" + arquivo);
  EXPECT_TRUE(aplicacaoRemota(*estado)._aplicacoesEmCurso().empty());

  // A failed application raises to its caller and does not hold up the next one.
  int falha = 0, depois = 0;
  iniciar(quebrada("srv2", 1), falha);
  iniciar(teste::conversaDoServidor("srv2", 1, json::array({teste::falaDoServidor("m1", "user", "ok")})), depois);
  ASSERT_TRUE(teste::esperarAte([&] { return falha && depois; }));
  EXPECT_EQ(falha, 2);
  EXPECT_EQ(depois, 1);
  EXPECT_TRUE(porRemoto("srv2"));
  EXPECT_TRUE(aplicacaoRemota(*estado)._aplicacoesEmCurso().empty());
  EXPECT_THROW(aplicar(quebrada("srv3", 1)), std::exception);
  EXPECT_TRUE(aplicacaoRemota(*estado)._aplicacoesEmCurso().empty());
}

TEST_F(AplicacaoRemotaTest, ThreeInARowRunInRequestOrderAndOtherIdsDoNotWait) {
  int a = 0, b = 0, c = 0, outra = 0;
  iniciar(lenta("srv1", 1, std::string(32, 'a'), std::chrono::milliseconds(200), "um"), a);
  iniciar(lenta("srv1", 2, std::string(32, 'b'), std::chrono::milliseconds(0), "dois"), b);
  iniciar(teste::conversaDoServidor("srv1", 3, json::array({teste::falaDoServidor("m1", "user", "x")}), "", "tres"), c);
  iniciar(teste::conversaDoServidor("srv9", 1, json::array({teste::falaDoServidor("m1", "user", "x")})), outra);
  ASSERT_TRUE(teste::esperarAte([&] { return outra != 0; }));
  EXPECT_EQ(a, 0); // still downloading
  // The second asks for its file only once the first has written.
  ASSERT_TRUE(teste::esperarAte([&] { return downloads().size() == 2; }));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(porRemoto("srv1")->title, "um");
  ASSERT_TRUE(teste::esperarAte([&] { return a && b && c; }));
  EXPECT_EQ(porRemoto("srv1")->title, "tres");
  std::vector<std::string> ordem;
  for (const auto& p : downloads()) ordem.push_back(p.caminho.substr(p.caminho.size() - 1));
  EXPECT_EQ(ordem, (std::vector<std::string>{"a", "b"}));
}

TEST_F(AplicacaoRemotaTest, TheLocalMatchOfAServerConversation) {
  auto semVinculo = local("minha");
  auto deOutraRemota = local("outra", std::string("srvX"));
  auto deOutroDono = local("alheia");
  deOutroDono.conta = "bia@x.com";
  base::rodar(db->upsertConversation(deOutroDono));
  auto semSync = local("fora");
  semSync.sincroniza = false;
  base::rodar(db->upsertConversation(semSync));

  struct Caso {
    std::string clientId;
    std::optional<std::string> esperado;
  };
  for (const Caso& caso : std::vector<Caso>{{semVinculo.id(), semVinculo.id()},
                                             {deOutraRemota.id(), std::nullopt},
                                             {deOutroDono.id(), std::nullopt},
                                             {semSync.id(), std::nullopt},
                                             {"nao-existe", std::nullopt}}) {
    auto achada = base::rodar(
        aplicacaoRemota(*estado)._localDaRemota(teste::conversaDoServidor("srv1", 1, json::array(), caso.clientId)));
    EXPECT_EQ(achada ? std::optional<std::string>(achada->id()) : std::nullopt, caso.esperado) << caso.clientId;
  }

  // Found by its server id first when the client id names nothing that could be its twin.
  auto ligada = local("ligada", std::string("srv1"), 1);
  auto achada = base::rodar(
      aplicacaoRemota(*estado)._localDaRemota(teste::conversaDoServidor("srv1", 1, json::array(), "nao-existe")));
  ASSERT_TRUE(achada);
  EXPECT_EQ(achada->id(), ligada.id());

  // A client id naming a pending twin joins the two; the twin stays and takes the server id.
  achada = base::rodar(
      aplicacaoRemota(*estado)._localDaRemota(teste::conversaDoServidor("srv1", 1, json::array(), semVinculo.id())));
  ASSERT_TRUE(achada);
  EXPECT_EQ(achada->id(), semVinculo.id());
  EXPECT_EQ(achada->remoteId, "srv1");
  EXPECT_FALSE(base::rodar(db->getConversation(ligada.id())));
}

TEST_F(AplicacaoRemotaTest, AConversationCreatedHereIsWrittenUnderItsOwnId) {
  auto minha = local("minha");
  aplicar(teste::conversaDoServidor("srv1", 2, json::array({teste::falaDoServidor("m1", "user", "oi")}), minha.id()));
  auto c = porRemoto("srv1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id(), minha.id());
  EXPECT_EQ(c->origemRemota, "");
}

TEST_F(AplicacaoRemotaTest, PullingOneConversation) {
  json corpo = {{"id", "srv1"}, {"revision", 4}, {"messages", json::array({teste::falaDoServidor("m1", "user", "oi")})}};
  servico.responder("GET", "/zu/conversations/srv1", fakes::RespostaDoServico{200, corpo.dump()});
  zerezi::ZiVidu cliente(servico.endereco(), "k");
  auto puxar = [&](const std::string& id, std::int64_t revisao) {
    servico.esquecerPedidos();
    base::rodar(aplicacaoRemota(*estado)._puxarUma(&perfil, cliente, id, revisao));
    return servico.pedidos().size();
  };

  EXPECT_EQ(puxar("", 0), 0u);
  base::rodar(store->setConversasApagadas({{"r:srv1", 1}}));
  EXPECT_EQ(puxar("srv1", 0), 0u);
  base::rodar(store->setConversasApagadas({}));

  auto ligada = local("antes", std::string("srv1"), 4);
  EXPECT_EQ(puxar("srv1", 4), 0u); // this computer has that revision
  EXPECT_EQ(puxar("srv1", 3), 0u);
  EXPECT_EQ(base::rodar(db->getConversation(ligada.id()))->title, "antes");
  EXPECT_EQ(puxar("srv1", 0), 1u); // no revision named: always asks (and finds nothing newer)
  EXPECT_EQ(puxar("srv1", 5), 1u);

  base::rodar(db->deleteConversation(ligada.id()));
  EXPECT_EQ(puxar("srv1", 0), 1u);
  ASSERT_TRUE(porRemoto("srv1"));
  EXPECT_EQ(porRemoto("srv1")->revision, 4);

  // A conversation the service no longer has is marked and not asked for again by the list.
  EXPECT_EQ(puxar("srv404", 0), 1u);
  EXPECT_TRUE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv404"));
  // Any other failure is dropped.
  servico.responder("GET", "/zu/conversations/srv500", fakes::RespostaDoServico{500, R"({"error":"x"})"});
  EXPECT_EQ(puxar("srv500", 0), 1u);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv500"));
}

TEST_F(AplicacaoRemotaTest, PullingTheConversationBeingAnsweredHereAsksNothing) {
  auto aberta = local("aberta", std::string("srv1"), 1);
  nucleo(*estado).current = aberta;
  auto sessao = std::make_unique<zerezi::SessaoDeConversa>();
  sessao->gerando = true;
  motorDeTurnos(*estado).sessoes[aberta.id()] = std::move(sessao);
  zerezi::ZiVidu cliente(servico.endereco(), "k");
  base::rodar(aplicacaoRemota(*estado)._puxarUma(&perfil, cliente, "srv1", 0));
  EXPECT_TRUE(servico.pedidos().empty());
  motorDeTurnos(*estado).sessoes.clear();
}

} // namespace
