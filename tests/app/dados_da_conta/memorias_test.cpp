// Memories in step with the account, both ways, and deleting one on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/memoria.hpp"
#include "rede/llm_exception.hpp"
#include "tests/app/dados_da_conta/apoio.hpp"
#include "tests/comum/laco.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::AppState;
using zerezi::Memoria;

class MemoriasTest : public teste::ComConta {
protected:
  Memoria gravar(const std::string& texto, std::optional<std::string> remoto, const std::string& estadoDeSync,
                 std::int64_t revisao = 0, std::int64_t quando = 1000) {
    Memoria m(zerezi::NucleoDoEstado::newId(), texto);
    m.conta = sincronizacaoDaConta(*estado).contaDasConversas();
    m.remoteId = std::move(remoto);
    m.syncState = estadoDeSync;
    m.remoteRevision = revisao;
    m.createdAt = quando;
    m.updatedAt = quando;
    base::rodar(db->upsertMemoria(m));
    return m;
  }

  std::vector<Memoria> locais() {
    return base::rodar(db->listMemorias(sincronizacaoDaConta(*estado).contaDasConversas()));
  }

  std::optional<Memoria> comTexto(const std::string& texto) {
    for (auto& m : locais())
      if (m.texto == texto) return m;
    return std::nullopt;
  }

  void servidorCom(const json& lista) { servico.responder("GET", "/zu/memories", responde(200, {{"data", lista}})); }

  // Writes answer with the memory as sent, under a fresh id for a POST.
  void ecoarEscritas(std::int64_t revisao = 7) {
    auto n = std::make_shared<int>(0);
    servico.responderOutros([n, revisao](const PedidoAoServico& p) {
      auto corpo = json::parse(p.corpo.empty() ? "{}" : p.corpo);
      if (p.metodo == "POST" && p.caminho == "/zu/memories") corpo["id"] = "srv-novo-" + std::to_string(++*n);
      else if (p.metodo == "PATCH") corpo["id"] = p.caminho.substr(std::string("/zu/memories/").size());
      else return RespostaDoServico{404, R"({"error":{"message":"nada"}})"};
      corpo["revisao"] = revisao;
      return RespostaDoServico{200, corpo.dump()};
    });
  }
};

TEST_F(MemoriasTest, ServerChangesComeHereAndLocalOnesGoUp) {
  gravar("mora em Lisboa", "srv-1", "synced", 1);
  gravar("prefere respostas curtas", std::nullopt, "local");
  servidorCom(json::array({{{"id", "srv-1"}, {"texto", "mora no Porto"}, {"revisao", 4}, {"updated_at", 2000}},
                           {{"id", "srv-2"}, {"texto", "tem um gato"}, {"revisao", 2}, {"created_at", 0}}}));
  ecoarEscritas();
  const std::int64_t antes = zerezi::NucleoDoEstado::nowMs();

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 2);

  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/memories", "POST /zu/memories"}));
  auto movida = comTexto("mora no Porto");
  ASSERT_TRUE(movida);
  EXPECT_EQ(movida->remoteRevision, 4);
  EXPECT_EQ(movida->updatedAt, 2000000);
  auto nova = comTexto("tem um gato");
  ASSERT_TRUE(nova);
  EXPECT_EQ(nova->remoteId, "srv-2");
  EXPECT_EQ(nova->syncState, "synced");
  EXPECT_GE(nova->createdAt, antes) << "a server time of 0 takes the current time";
  auto subiu = comTexto("prefere respostas curtas");
  ASSERT_TRUE(subiu);
  EXPECT_EQ(subiu->remoteId, "srv-novo-1");
  EXPECT_EQ(subiu->syncState, "synced");
  EXPECT_EQ(nucleo(*estado).totalMemorias, 3);
  EXPECT_TRUE(dadosDaConta(*estado).erroDeMemoria.empty());
}

TEST_F(MemoriasTest, AMemoryDeletedOnTheWebGoesHereUnlessItWasEditedHere) {
  gravar("apagada na web", "srv-1", "synced", 1);
  gravar("editada aqui", "srv-2", "dirty", 1);
  servidorCom(json::array());
  ecoarEscritas();

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 2);

  EXPECT_FALSE(comTexto("apagada na web"));
  auto editada = comTexto("editada aqui");
  ASSERT_TRUE(editada);
  EXPECT_EQ(editada->remoteId, "srv-novo-1") << "created again, not patched";
  auto post = pedidosA("POST", "/zu/memories");
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(json::parse(post[0].corpo)["texto"], "editada aqui");
  EXPECT_EQ(locais().size(), 1u);
}

TEST_F(MemoriasTest, AMemoryTypedHereThatTheServerHasBecomesThatMemoryWithItsOwnText) {
  gravar("Gosto de café!", std::nullopt, "local");
  servidorCom(json::array({{{"id", "srv-9"}, {"texto", "gosto de  café"}, {"revisao", 3}}}));
  ecoarEscritas();

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 1);

  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/memories", "PATCH /zu/memories/srv-9 @3"}));
  EXPECT_EQ(json::parse(servico.pedidos()[1].corpo)["texto"], "Gosto de café!");
  auto l = locais();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].remoteId, "srv-9");
  EXPECT_EQ(l[0].texto, "Gosto de café!");
}

TEST_F(MemoriasTest, ARefusedRevisionIsRetriedOnceWithTheServersRevision) {
  gravar("editada aqui", "srv-1", "dirty", 2);
  servico.responder("GET", "/zu/memories",
                    emSequencia({responde(200, {{"data", {{{"id", "srv-1"}, {"texto", "antiga"}, {"revisao", 2}}}}}),
                                 responde(200, {{"data", {{{"id", "srv-1"}, {"texto", "da web"}, {"revisao", 5}}}}})}));
  servico.responder("PATCH", "/zu/memories/srv-1",
                    emSequencia({conflito(), responde(200, {{"id", "srv-1"}, {"texto", "editada aqui"}, {"revisao", 6}})}));

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 0);

  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/memories", "PATCH /zu/memories/srv-1 @2", "GET /zu/memories",
                                                "PATCH /zu/memories/srv-1 @5"}));
  auto m = comTexto("editada aqui");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->remoteRevision, 6);
  EXPECT_EQ(m->syncState, "synced");
  EXPECT_TRUE(dadosDaConta(*estado).erroDeMemoria.empty());
}

TEST_F(MemoriasTest, ASecondRefusalEndsTheRunKeepingWhatWasSettled) {
  gravar("primeiro a subir", std::nullopt, "local", 0, 500);
  gravar("editada aqui", "srv-1", "dirty", 2, 3000);
  servidorCom(json::array({{{"id", "srv-1"}, {"texto", "antiga"}, {"revisao", 5}}}));
  servico.responder("PATCH", "/zu/memories/srv-1", conflito());
  ecoarEscritas();

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 0);

  EXPECT_EQ(pedidosA("PATCH", "/zu/memories/srv-1").size(), 2u);
  EXPECT_TRUE(pedidosA("POST", "/zu/memories").empty()) << "the run stopped at the failure";
  EXPECT_FALSE(dadosDaConta(*estado).erroDeMemoria.empty());
  EXPECT_EQ(comTexto("editada aqui")->syncState, "dirty");
  EXPECT_EQ(nucleo(*estado).totalMemorias, 2) << "recounted also after a failure";
}

// An empty reply is not an empty list: it must not delete every synced memory.
TEST_F(MemoriasTest, OnlyAnExplicitEmptyListDeletesSyncedMemories) {
  struct Caso {
    const char* corpo;
    bool apaga;
  };
  for (const Caso& c : {Caso{"{}", false}, Caso{R"({"data":null})", false}, Caso{R"({"data":{}})", false},
                        Caso{R"({"data":[]})", true}}) {
    SCOPED_TRACE(c.corpo);
    base::rodar(db->limparMemorias());
    dadosDaConta(*estado).erroDeMemoria.clear();
    gravar("sincronizada", "srv-1", "synced", 1);
    servico.responder("GET", "/zu/memories", RespostaDoServico{200, c.corpo});

    base::rodar(dadosDaConta(*estado).sincronizarMemorias());

    EXPECT_EQ(comTexto("sincronizada").has_value(), !c.apaga);
    EXPECT_EQ(dadosDaConta(*estado).erroDeMemoria.empty(), c.apaga);
  }
}

TEST_F(MemoriasTest, ASyncAskedForDuringARunBecomesOneMorePassNotASecondUpload) {
  gravar("nova aqui", std::nullopt, "local");
  auto pedidas = std::make_shared<int>(0);
  servico.responder("GET", "/zu/memories", [this, pedidas](const PedidoAoServico&) {
    if (++*pedidas == 1) {
      base::disparar(dadosDaConta(*estado).sincronizarMemorias(), "sincronia durante outra");
      return responde(200, {{"data", json::array()}});
    }
    return responde(200, {{"data", {{{"id", "srv-novo-1"}, {"texto", "nova aqui"}, {"revisao", 7}}}}});
  });
  ecoarEscritas();

  base::rodar(dadosDaConta(*estado).sincronizarMemorias());

  EXPECT_EQ(pedidosA("POST", "/zu/memories").size(), 1u);
  EXPECT_EQ(*pedidas, 2) << "the run went once more";
  EXPECT_EQ(locais().size(), 1u);
}

// A run that never ends normally (its task dropped midway) must not stop
// every later one.
TEST_F(MemoriasTest, ARunDestroyedMidwayDoesNotTurnLaterSyncsIntoNothing) {
  gravar("nova aqui", std::nullopt, "local");
  servidorCom(json::array());
  ecoarEscritas();
  servico.reterRespostas("GET", "/zu/memories");
  {
    base::EscopoDeTarefas escopo;
    escopo.disparar(dadosDaConta(*estado).sincronizarMemorias(), "sincronia largada");
    ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  }
  servico.soltarRespostas();
  teste::esvaziar();

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 1);
  EXPECT_EQ(pedidosA("GET", "/zu/memories").size(), 2u);
  EXPECT_EQ(pedidosA("POST", "/zu/memories").size(), 1u);
}

TEST_F(MemoriasTest, WithNoOneSignedInNothingIsAskedAndTheErrorStays) {
  provedoresEMotores(*estado).providers.clear();
  dadosDaConta(*estado).erroDeMemoria = "falha de antes";
  gravar("daqui", std::nullopt, "local");

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 0);

  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_EQ(dadosDaConta(*estado).erroDeMemoria, "falha de antes");
}

TEST_F(MemoriasTest, ASyncWithNothingToDoChangesNothing) {
  gravar("igual", "srv-1", "synced", 3);
  servidorCom(json::array({{{"id", "srv-1"}, {"texto", "igual"}, {"revisao", 3}}}));

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarMemorias()), 0);
  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/memories"}));
}

TEST_F(MemoriasTest, ForgettingAMemoryDeletesItOnTheServiceFirstAndKeepsItWhenThatFails) {
  auto m = gravar("esquecer", "srv/1", "synced", 1);
  servico.responder("DELETE", "/zu/memories/srv/1", responde(500, {{"error", {{"message", "fora do ar"}}}}));

  EXPECT_THROW(base::rodar(dadosDaConta(*estado).esquecerMemoria(m)), zerezi::LlmException);
  EXPECT_TRUE(comTexto("esquecer"));

  servico.responder("DELETE", "/zu/memories/srv/1", responde(200, json::object()));
  base::rodar(dadosDaConta(*estado).esquecerMemoria(m));
  EXPECT_FALSE(comTexto("esquecer"));
  EXPECT_EQ(nucleo(*estado).totalMemorias, 0);

  auto soLocal = gravar("nunca subiu", std::nullopt, "local");
  servico.esquecerPedidos();
  base::rodar(dadosDaConta(*estado).esquecerMemoria(soLocal));
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_FALSE(comTexto("nunca subiu"));
}

} // namespace
