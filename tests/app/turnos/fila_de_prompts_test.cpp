// The local prompt queue against the real turn engine and the fake provider:
// its cap, the drain's order, its stops and how they lift, a prompt moved to
// a chat of its own, and the estimates read from the stored samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/chat/fila/fila_do_chat.hpp"
#include "app/estado/app_state.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

class FilaDePrompts : public teste::TurnosTeste {
protected:
  void TearDown() override {
    // Queues left waiting behind a busy mark would count as work still running.
    if (estado) estado->filas.clear();
    teste::TurnosTeste::TearDown();
  }
  // A stored conversation with a chosen id: the queues' map order is the ids'.
  Conversation conversaComId(const std::string& id) {
    Conversation c(id, "", "p1", "m1", "Nova conversa", 1000, 1000);
    base::rodar(db->upsertConversation(c));
    return c;
  }
  // Queued while marked busy, so nothing starts yet.
  void enfileirarOcupada(const Conversation& c, std::initializer_list<const char*> textos) {
    motorDeTurnos(*estado)._drenando.insert(c.id());
    for (const char* t : textos)
      ASSERT_EQ(base::rodar(estado->_enfileirar(c, t, {})), ResultadoEnvio::enfileirado) << t;
  }
  std::string ultimaPergunta(std::size_t pedido) { return historico(provedor.pedidos().at(pedido)).back().second; }
  void amostras(const std::vector<std::int64_t>& duracoes, std::int64_t caracteres = 1) {
    auto lista = nlohmann::ordered_json::array();
    for (auto ms : duracoes)
      lista.push_back(
          AmostraDeDuracao{.modelo = "m1", .modo = "chat", .caracteres = caracteres, .ferramentas = 0, .duracaoMs = ms}
              .toJson());
    base::rodar(store->salvarHistoricoFilaPrompts(lista.dump()));
    estado->estadoFilas.historicoCarregado = false;
  }
};

TEST_F(FilaDePrompts, TheSixteenthPromptIsRefusedAndNotStored) {
  auto c = conversaComId("cheia");
  enfileirarOcupada(c, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"});
  EXPECT_EQ(base::rodar(estado->_enfileirar(c, "16", {})), ResultadoEnvio::filaCheia);
  EXPECT_EQ(estado->filaDe(c.id()).size(), 15u);
  EXPECT_EQ(linhas(c.id()).size(), 15u);
  EXPECT_EQ(limiteDaFila(*estado, c.id()), 15u);
  // The send path gives the composer the same answer while the conversation is busy.
  EXPECT_EQ(base::rodar(estado->sendEm(c.id(), "17")), ResultadoEnvio::filaCheia);
}

TEST_F(FilaDePrompts, TwoFreeConversationsRunTheirHeadsInTheOrderTheirQueuesWereMade) {
  // The drain promises the order its turns start in; their requests then race
  // to the provider. Answers held until both requests came keep the first turn
  // generating while the second one starts.
  bool soltar = false;
  auto retida = resposta({"ok"});
  retida.pedacos.front().ate = [&] { return soltar; };
  provedor.responder("POST", "/v1/chat/completions", retida);
  // "z" sorts after "a", but its queue came first.
  auto z = conversaComId("z-primeira");
  auto a = conversaComId("a-segunda");
  enfileirarOcupada(z, {"de z"});
  enfileirarOcupada(a, {"de a"});
  // Each turn as it is first seen generating.
  std::vector<std::string> iniciadas;
  struct Ouvinte {
    NucleoDoEstado& n;
    base::Ouvivel::Id id;
    ~Ouvinte() { n.removerOuvinte(id); }
  } ouvinte{nucleo(*estado), nucleo(*estado).adicionarOuvinte([&] {
              for (const auto& id : {z.id(), a.id()})
                if (motorDeTurnos(*estado).conversaGerando(id) && std::ranges::find(iniciadas, id) == iniciadas.end())
                  iniciadas.push_back(id);
            })};
  motorDeTurnos(*estado)._drenando.clear();
  estado->_agendarFila();
  const bool pedidos = teste::esperarAte([&] { return provedor.pedidos().size() == 2u; });
  soltar = true;
  ASSERT_TRUE(pedidos);
  ASSERT_TRUE(teste::esperarAte([&] { return !algoAndando(); }));
  EXPECT_EQ(iniciadas, (std::vector<std::string>{z.id(), a.id()}));
  std::set<std::string> perguntas{ultimaPergunta(0), ultimaPergunta(1)};
  EXPECT_EQ(perguntas, (std::set<std::string>{"de a", "de z"})) << "each request carries its own head";
  EXPECT_TRUE(estado->filaDe(z.id()).empty());
  EXPECT_TRUE(estado->filaDe(a.id()).empty());
  for (const auto& id : {z.id(), a.id()}) {
    const auto ms = linhas(id);
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[0].status, "completed");
    EXPECT_EQ(ms[1].role, "assistant");
  }
}

TEST_F(FilaDePrompts, AFailedAnswerStopsTheQueueOnlyWithStopOnError) {
  for (const bool pararEmErro : {false, true}) {
    SCOPED_TRACE(pararEmErro);
    provedor.esquecerPedidos();
    provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                  {fakes::RoteiroDaResposta::inteira(400, R"({"error":{"message":"recusado"}})"),
                                   resposta({"segunda ok"})});
    auto c = conversaComId(pararEmErro ? "para" : "segue");
    enfileirarOcupada(c, {"primeira", "segunda"});
    base::rodar(estado->definirPararFilaEmErro(c.id(), pararEmErro));
    motorDeTurnos(*estado)._drenando.clear();
    estado->_agendarFila();
    if (pararEmErro) {
      ASSERT_TRUE(teste::esperarAte([&] { return estado->filaParadaDe(c.id()).has_value() && !algoAndando(); }));
      EXPECT_EQ(estado->filaParadaDe(c.id())->motivo, MotivoDaParada::falhou);
      EXPECT_FALSE(estado->filaParadaDe(c.id())->detalhe.empty());
      EXPECT_EQ(estado->filaDe(c.id()).size(), 1u);
      teste::girar(100ms);
      EXPECT_EQ(provedor.pedidos().size(), 1u) << "the second prompt waits";
    } else {
      ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 2u && !algoAndando(); }));
      EXPECT_EQ(ultimaPergunta(1), "segunda");
      EXPECT_FALSE(estado->paradas.count(c.id()));
    }
  }
}

TEST_F(FilaDePrompts, AStoppedAnswerStopsTheQueueAsInterruptedAndContinueResumesIt) {
  auto c = abrir();
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {resposta({"Primeira"}, false), resposta({"fim"})});
  base::rodar(estado->send("Um", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1u; }));
  EXPECT_EQ(base::rodar(estado->send("Dois", {})), ResultadoEnvio::enfileirado);
  estado->stop();
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()); }));
  ASSERT_TRUE(estado->filaParadaDe(c.id()));
  EXPECT_EQ(estado->filaParadaDe(c.id())->motivo, MotivoDaParada::interrompida);
  EXPECT_EQ(base::rodar(estado->send("Três", {})), ResultadoEnvio::enfileiradoEmPausa);
  base::rodar(estado->retomarFilaEm(c.id()));
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 3u && !algoAndando(); }));
  EXPECT_EQ(ultimaPergunta(1), "Dois");
  EXPECT_EQ(ultimaPergunta(2), "Três");
  // The open list keeps the stored order: each prompt before its answer.
  std::vector<std::string> vistos;
  for (const auto& m : estado->messages) vistos.push_back(m.role + ":" + m.text());
  std::vector<std::string> guardados;
  for (const auto& m : linhas(c.id())) guardados.push_back(m.role + ":" + m.text());
  EXPECT_EQ(vistos, guardados);
}

TEST_F(FilaDePrompts, AReopenedConversationShowsItsStoredQueueStopped) {
  auto c = gravarConversa("Nova conversa", 1000);
  for (const auto& [texto, instante] : std::vector<std::pair<std::string, std::int64_t>>{{"b", 20}, {"a", 10}}) {
    Message m(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text(texto)}, instante, instante);
    m.status = "queued";
    base::rodar(db->upsertMessage(m));
  }
  base::rodar(estado->openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  ASSERT_EQ(estado->filaDe(c.id()).size(), 2u);
  EXPECT_EQ(estado->filaDe(c.id())[0].text(), "a");
  ASSERT_TRUE(estado->filaParadaDe(c.id()));
  EXPECT_EQ(estado->filaParadaDe(c.id())->motivo, MotivoDaParada::reaberta);
  teste::girar(100ms);
  EXPECT_TRUE(provedor.pedidos().empty()) << "nothing runs before the person says so";

  // A list already in memory is newer than the stored one.
  estado->paradas.erase(c.id());
  estado->filas[c.id()].pop_back();
  base::rodar(estado->_restaurarFila(c.id()));
  EXPECT_EQ(estado->filaDe(c.id()).size(), 1u);
  EXPECT_FALSE(estado->paradas.count(c.id()));
}

TEST_F(FilaDePrompts, ASshReconnectionResumesOnlyAQueueThatFailedOrWasReopened) {
  const std::map<MotivoDaParada, bool> casos{{MotivoDaParada::desativada, false},
                                             {MotivoDaParada::interrompida, false},
                                             {MotivoDaParada::falhou, true},
                                             {MotivoDaParada::reaberta, true}};
  for (const auto& [motivo, continua] : casos) {
    SCOPED_TRACE(static_cast<int>(motivo));
    auto c = conversaComId("religa-" + std::to_string(static_cast<int>(motivo)));
    enfileirarOcupada(c, {"espera"});
    estado->paradas[c.id()] = ParadaDaFila{.detalhe = "", .motivo = motivo};
    estado->_retomarFilaDepoisDeReligar(c.id());
    teste::girar(50ms);
    EXPECT_EQ(estado->paradas.count(c.id()) == 0, continua);
  }
}

TEST_F(FilaDePrompts, APromptOpenedInAChatOfItsOwnKeepsModelAndMcpsAndIsAnsweredAtOnce) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"resposta nova"}));
  auto c = conversaComId("origem");
  base::rodar(store->setMcpsPorConversa({{c.id(), {"servidor-a"}}}));
  enfileirarOcupada(c, {"fica", "sai"});
  const std::string sai = estado->filaDe(c.id())[1].id();
  const auto nova = base::rodar(abrirMensagemDaFilaEmNovoChat(*estado, c.id(), sai));
  ASSERT_TRUE(nova);
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1u && linhas(*nova).size() == 2u && !ocupada(*nova); }));
  EXPECT_EQ(ultimaPergunta(0), "sai");
  const auto guardada = base::rodar(db->getConversation(*nova));
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->model, "m1");
  EXPECT_EQ(store->mcpsPorConversa()[*nova], std::vector<std::string>{"servidor-a"});
  const auto ms = linhas(*nova);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].status, "completed");
  EXPECT_EQ(ms[1].text(), "resposta nova");
  ASSERT_EQ(estado->filaDe(c.id()).size(), 1u);
  EXPECT_EQ(estado->filaDe(c.id())[0].text(), "fica");
}

TEST_F(FilaDePrompts, AChangeOfOwnerForgetsEveryQueueInMemoryButNotTheStoredPrompts) {
  auto c = conversaComId("do-dono");
  enfileirarOcupada(c, {"guardada"});
  estado->paradas[c.id()] = ParadaDaFila{.detalhe = "", .motivo = MotivoDaParada::desativada};
  base::rodar(estado->definirPararFilaEmErro(c.id(), true));
  const auto geracao = estado->estadoFilas.geracao();
  estado->limparFilasDaMemoria();
  EXPECT_TRUE(estado->filas.empty());
  EXPECT_TRUE(estado->ordemDasFilas.empty());
  EXPECT_TRUE(estado->paradas.empty());
  EXPECT_FALSE(estado->pararFilaEmErro(c.id()));
  EXPECT_GT(estado->estadoFilas.geracao(), geracao);
  EXPECT_FALSE(motorDeTurnos(*estado)._drenando.count(c.id())) << "the conversation is free again";
  ASSERT_EQ(linhas(c.id()).size(), 1u);
  EXPECT_EQ(linhas(c.id())[0].status, "queued");
}

TEST_F(FilaDePrompts, EstimatesComeFromTheStoredSamplesOfTheSameSize) {
  auto c = conversaComId("estimada");
  nucleo(*estado).current = c;
  amostras({10000, 20000, 30000});
  enfileirarOcupada(c, {"x"});
  // Smoothed 16,875 ms, 75th percentile 30,000 ms.
  auto p = estado->previsaoDaFila(c.id());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->restante, 30s);
  EXPECT_EQ(p->amostras, 3);
  base::rodar(estado->desativarFilaEm(c.id()));
  EXPECT_FALSE(estado->previsaoDaFila(c.id())) << "a stopped queue has none";

  // Size classes: below 500 small, below 4,000 medium, else large.
  struct Caso {
    std::int64_t amostra;
    std::size_t prompt;
    bool estima;
  };
  for (const auto& caso : std::vector<Caso>{{499, 499, true}, {499, 500, false}, {500, 3999, true},
                                            {3999, 4000, false}, {4000, 9000, true}}) {
    SCOPED_TRACE(std::to_string(caso.amostra) + " / " + std::to_string(caso.prompt));
    estado->filas.clear();
    estado->paradas.clear();
    amostras({1000, 1000, 1000}, caso.amostra);
    enfileirarOcupada(c, {std::string(caso.prompt, 'y').c_str()});
    EXPECT_EQ(estado->previsaoDaFila(c.id()).has_value(), caso.estima);
  }

  // The running prompt's own time: 40 s elapsed leaves a quarter of it.
  EstimadorDaFila e;
  for (auto ms : {10000, 20000, 30000})
    e.registrar(AmostraDeDuracao{.modelo = "m1", .modo = "chat", .caracteres = 1, .ferramentas = 2, .duracaoMs = ms});
  EXPECT_EQ(e.estimar(1, "m1", "chat", 0, 40s).restante, 10s);
  EXPECT_EQ(e.estimar(1, "m1", "chat", 10).restante, 90s) << "the tools factor stops at 3";
}

} // namespace
} // namespace zerezi
