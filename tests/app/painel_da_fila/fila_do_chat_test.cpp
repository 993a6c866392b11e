#include "app/chat/fila/fila_do_chat.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/filas/estado_filas_prompts.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
namespace f = fila_do_chat;

TEST(PrevisaoDaFilaNaTela, MinutesAreRoundedUpAndNeverZero) {
  EXPECT_EQ(f::minutosRestantes(59s), 1);
  EXPECT_EQ(f::minutosRestantes(61s), 2);
  EXPECT_EQ(f::minutosRestantes(0s), 1);
  EXPECT_EQ(f::minutosRestantes(120s), 2);
  // Fractions of a second are dropped before rounding.
  EXPECT_EQ(f::minutosRestantes(60999ms), 1);
}

TEST(PrevisaoDaFilaNaTela, TheLabelGivesMinutesAndTheLocalEndTime) {
  EXPECT_EQ(f::textoDaPrevisao(std::nullopt, std::chrono::system_clock::now()), "Estimativa indisponível");
  std::tm base{};
  base.tm_year = 126;
  base.tm_mon = 0;
  base.tm_mday = 5;
  base.tm_hour = 9;
  base.tm_min = 58;
  base.tm_isdst = -1;
  const auto agora = std::chrono::system_clock::from_time_t(std::mktime(&base));
  const PrevisaoDaFila p{.restante = 185s, .amostras = 3};
  EXPECT_EQ(f::textoDaPrevisao(p, agora), "Estimativa: ≈ 4 min · termina ~10:01");
}

TEST(PainelDaFilaNumeros, HeaderListHeightAndWidth) {
  EXPECT_EQ(f::textoDoCabecalho(3, 15, true), "3/15 na fila · Em pausa");
  EXPECT_EQ(f::textoDoCabecalho(1, 15, false), "1/15 na fila");
  EXPECT_EQ(f::alturaDaLista(10, false), 160);
  EXPECT_EQ(f::alturaDaLista(10, true), 380);
  EXPECT_EQ(f::alturaDaLista(2, false), 100);
  EXPECT_EQ(f::alturaDaLista(2, true), 100);
  EXPECT_TRUE(f::estreita(599));
  EXPECT_FALSE(f::estreita(600));
  // Dropped lower, the insertion index is one past the place it lands on.
  EXPECT_EQ(f::destinoDoArrasto(0, 2), 3u);
  EXPECT_EQ(f::destinoDoArrasto(3, 1), 1u);
}

class FilaDaConversa : public teste::EstadoTeste {
protected:
  Conversation conversa() {
    Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
    base::rodar(nucleo(*estado).db.upsertConversation(c));
    nucleo(*estado).current = c;
    // Busy: what is queued stays queued.
    motorDeTurnos(*estado)._drenando.insert(c.id());
    return c;
  }
  void enfileirar(const Conversation& c, std::initializer_list<const char*> textos) {
    for (const char* t : textos) base::rodar(filasDoEstado(*estado)._enfileirar(c, t, {}));
  }
  std::vector<std::string> textos(const std::string& id) {
    std::vector<std::string> r;
    for (const auto& m : filasDoEstado(*estado).filaDe(id)) r.push_back(m.text());
    return r;
  }
  void amostras(int n, std::int64_t ms, std::int64_t caracteres = 1) {
    auto lista = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i)
      lista.push_back(AmostraDeDuracao{.modelo = "m", .modo = "chat", .caracteres = caracteres, .ferramentas = 0,
                                       .duracaoMs = ms}
                          .toJson());
    base::rodar(store->salvarHistoricoFilaPrompts(lista.dump()));
    filasDoEstado(*estado).estadoFilas.historicoCarregado = false;
  }
};

TEST_F(FilaDaConversa, DraggingTheFirstOfFourPromptsToTheThirdPlaceLeavesItThirdAfterARestore) {
  const auto c = conversa();
  enfileirar(c, {"a", "b", "c", "d"});
  ASSERT_TRUE(base::rodar(filasDoEstado(*estado).reordenarFilaEm(c.id(), 0, f::destinoDoArrasto(0, 2))));
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"b", "c", "a", "d"}));
  ASSERT_TRUE(base::rodar(filasDoEstado(*estado).reordenarFilaEm(c.id(), 3, f::destinoDoArrasto(3, 0))));
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"d", "b", "c", "a"}));
  // The stored order is the one read back.
  filasDoEstado(*estado).filas.clear();
  nucleo(*estado).messages = base::rodar(nucleo(*estado).db.listMessages(c.id()));
  base::rodar(filasDoEstado(*estado)._restaurarFila(c.id()));
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"d", "b", "c", "a"}));
}

TEST_F(FilaDaConversa, OutOfRangeOrStillMovesChangeNothing) {
  const auto c = conversa();
  enfileirar(c, {"a", "b"});
  EXPECT_FALSE(base::rodar(filasDoEstado(*estado).reordenarFilaEm(c.id(), 2, 0)));
  EXPECT_FALSE(base::rodar(filasDoEstado(*estado).reordenarFilaEm(c.id(), 0, 3)));
  EXPECT_FALSE(base::rodar(filasDoEstado(*estado).reordenarFilaEm("outra", 0, 1)));
  // Dropped where it was: done, and nothing moved.
  EXPECT_TRUE(base::rodar(filasDoEstado(*estado).reordenarFilaEm(c.id(), 0, 1)));
  EXPECT_TRUE(base::rodar(filasDoEstado(*estado).reordenarFilaEm(c.id(), 1, 1)));
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FilaDaConversa, AWaitingPromptIsMovedDownEditedAndCancelledAndTheStoredQueueFollows) {
  const auto c = conversa();
  enfileirar(c, {"a", "b", "c"});
  auto idDe = [&](std::size_t i) { return filasDoEstado(*estado).filaDe(c.id())[i].id(); };
  EXPECT_TRUE(base::rodar(filasDoEstado(*estado).moverMensagemDaFilaParaBaixo(c.id(), idDe(0))));
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_FALSE(base::rodar(filasDoEstado(*estado).moverMensagemDaFilaParaBaixo(c.id(), idDe(2)))) << "already the last";

  EXPECT_TRUE(base::rodar(filasDoEstado(*estado).editarMensagemNaFila(c.id(), idDe(0), "b editada")));
  EXPECT_FALSE(base::rodar(filasDoEstado(*estado).editarMensagemNaFila(c.id(), idDe(1), "  \n")))
      << "nothing left to send";
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"b editada", "a", "c"}));

  const std::string cancelada = idDe(1);
  EXPECT_TRUE(base::rodar(filasDoEstado(*estado).removerDaFilaEm(c.id(), cancelada)));
  EXPECT_FALSE(base::rodar(filasDoEstado(*estado).removerDaFilaEm(c.id(), cancelada))) << "no longer waiting";
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"b editada", "c"}));

  filasDoEstado(*estado).filas.clear();
  nucleo(*estado).messages = base::rodar(nucleo(*estado).db.listMessages(c.id()));
  base::rodar(filasDoEstado(*estado)._restaurarFila(c.id()));
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"b editada", "c"}));
  const auto guardadas = base::rodar(nucleo(*estado).db.listMessages(c.id()));
  EXPECT_TRUE(std::none_of(guardadas.begin(), guardadas.end(), [&](const Message& m) { return m.id() == cancelada; }));
}

TEST_F(FilaDaConversa, RunningAPromptNowPutsItFirstAndResumesAPausedQueueOnceTheConversationIsFree) {
  const auto c = conversa();
  enfileirar(c, {"a", "b", "c"});
  base::rodar(filasDoEstado(*estado).desativarFilaEm(c.id()));
  // The conversation stays busy here, so the prompt waits for its turn.
  EXPECT_FALSE(base::rodar(
      filasDoEstado(*estado).redirecionarMensagemDaFila(c.id(), filasDoEstado(*estado).filaDe(c.id())[2].id())));
  EXPECT_EQ(textos(c.id()), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(filasDoEstado(*estado).filaParadaDe(c.id())) << "still busy: the pause is left as it was";
  EXPECT_FALSE(base::rodar(filasDoEstado(*estado).redirecionarMensagemDaFila(c.id(), "outra")));
  // Once free, it runs next and the pause goes.
  motorDeTurnos(*estado)._drenando.erase(c.id());
  EXPECT_TRUE(base::rodar(
      filasDoEstado(*estado).redirecionarMensagemDaFila(c.id(), filasDoEstado(*estado).filaDe(c.id())[1].id())));
  EXPECT_FALSE(filasDoEstado(*estado).paradas.count(c.id()));
}

TEST_F(FilaDaConversa, PausingAndResumingAQueue) {
  const auto c = conversa();
  base::rodar(filasDoEstado(*estado).desativarFilaEm(c.id()));
  EXPECT_FALSE(filasDoEstado(*estado).filaParadaDe(c.id())) << "an empty queue has nothing to pause";
  enfileirar(c, {"a"});
  base::rodar(filasDoEstado(*estado).desativarFilaEm(c.id()));
  EXPECT_EQ(filasDoEstado(*estado).filaParadaDe(c.id())->motivo, MotivoDaParada::desativada);
  EXPECT_EQ(base::rodar(filasDoEstado(*estado)._enfileirar(c, "b", {})), ResultadoEnvio::enfileiradoEmPausa);
  base::rodar(filasDoEstado(*estado).retomarFilaEm(c.id()));
  EXPECT_FALSE(filasDoEstado(*estado).filaParadaDe(c.id()));
  EXPECT_EQ(filasDoEstado(*estado).filaDe(c.id()).size(), 2u);
}

TEST_F(FilaDaConversa, AFailedAnswerStopsTheQueueOnlyWhenAskedTo) {
  const auto c = conversa();
  enfileirar(c, {"a"});
  EXPECT_FALSE(filasDoEstado(*estado).pararFilaEmErro(c.id()));
  filasDoEstado(*estado)._pausarFila(c.id(), MotivoDaParada::falhou, "erro");
  EXPECT_FALSE(filasDoEstado(*estado).filaParadaDe(c.id()));
  base::rodar(filasDoEstado(*estado).definirPararFilaEmErro(c.id(), true));
  filasDoEstado(*estado)._pausarFila(c.id(), MotivoDaParada::falhou, "erro do modelo");
  EXPECT_EQ(filasDoEstado(*estado).filaParadaDe(c.id())->detalhe, "erro do modelo");
  // The first reason is kept; an interruption always stops.
  filasDoEstado(*estado)._pausarFila(c.id(), MotivoDaParada::interrompida, "");
  EXPECT_EQ(filasDoEstado(*estado).filaParadaDe(c.id())->detalhe, "erro do modelo");
}

TEST_F(FilaDaConversa, TheQueueEstimateAddsItsPromptsAndNeedsThreeSamples) {
  const auto c = conversa();
  enfileirar(c, {"a", "b"});
  amostras(2, 60000);
  EXPECT_FALSE(filasDoEstado(*estado).previsaoDaFila(c.id()));
  amostras(3, 60000);
  auto p = filasDoEstado(*estado).previsaoDaFila(c.id());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->restante, 120s);
  const std::string primeira = filasDoEstado(*estado).filaDe(c.id()).front().id();
  EXPECT_EQ(filasDoEstado(*estado).previsaoDaFila(c.id(), primeira)->restante, 60s);
  base::rodar(filasDoEstado(*estado).desativarFilaEm(c.id()));
  EXPECT_FALSE(filasDoEstado(*estado).previsaoDaFila(c.id())) << "a stopped queue has no end";
  EXPECT_FALSE(filasDoEstado(*estado).previsaoDaFila("desconhecida"));
}

TEST_F(FilaDaConversa, WhyAPromptCouldNotGoToTheSharedQueue) {
  const auto c = conversa(); // busy
  auto& filas = filasDoEstado(*estado);
  const std::string aguarde =
      "Aguarde a resposta e a fila deste aparelho terminarem antes de enviar ao computador.";
  const std::string semExecutor = "A fila compartilhada aguarda conexão e pareamento com o executor.";
  struct Caso {
    bool enfileirar;
    bool obrigatoria;
    bool ocupada;
    std::optional<std::string> texto;
  };
  for (const auto& caso : std::vector<Caso>{{true, false, true, aguarde},
                                            {true, false, false, semExecutor},
                                            {false, false, true, std::nullopt},
                                            {false, true, false, semExecutor},
                                            {true, true, true, semExecutor}}) {
    SCOPED_TRACE(std::to_string(caso.enfileirar) + std::to_string(caso.obrigatoria) + std::to_string(caso.ocupada));
    filas.estadoFilas.filasObrigatorias.clear();
    if (caso.obrigatoria) filas.estadoFilas.filasObrigatorias.insert(c.id());
    if (caso.ocupada) {
      motorDeTurnos(*estado)._drenando.insert(c.id());
    } else {
      motorDeTurnos(*estado)._drenando.erase(c.id());
    }
    EXPECT_EQ(filas.indisponibilidadeDaFila(c.id(), caso.enfileirar), caso.texto);
  }
}

TEST_F(FilaDaConversa, AFinishedAnswerIsSampledOnce) {
  const auto c = conversa();
  Message pergunta(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("pergunta")}, 2, 2);
  base::rodar(nucleo(*estado).db.upsertMessage(pergunta));
  Message r(NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("ok")}, 3, 3);
  r.parentId = pergunta.id();
  r.status = "completed";
  r.duracaoMs = 4200;
  r.model = "modelo-real";
  const auto geracao = filasDoEstado(*estado).estadoFilas.geracao();
  base::rodar(filasDoEstado(*estado)._registrarDuracaoDaFila(c, r, geracao));
  base::rodar(filasDoEstado(*estado)._registrarDuracaoDaFila(c, r, geracao));
  base::rodar(filasDoEstado(*estado)._registrarDuracaoDaFila(c, r, geracao + 1));
  auto falhou = r;
  falhou.status = "failed";
  base::rodar(filasDoEstado(*estado)._registrarDuracaoDaFila(c, falhou, geracao));
  const auto lista = nlohmann::json::parse(store->historicoFilaPrompts());
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["modelo"], "modelo-real");
  EXPECT_EQ(lista[0]["caracteres"], 8);
  EXPECT_EQ(lista[0]["duracao_ms"], 4200);
  EXPECT_EQ(lista[0]["modo"], "chat");
}

} // namespace
} // namespace zerezi

namespace zerezi {
namespace {

namespace f = fila_do_chat;

TEST(EtiquetaDaFilaTextos, PositionTextRunNowLabelAndWhenThePositionShows) {
  EXPECT_EQ(f::rotuloDaPosicao(0), "Próxima na fila");
  EXPECT_EQ(f::rotuloDaPosicao(1), "Próxima na fila");
  EXPECT_EQ(f::rotuloDaPosicao(3), "Na fila · 3");
  EXPECT_EQ(f::rotuloDeOrientar(false), "Orientar");
  EXPECT_EQ(f::rotuloDeOrientar(true), "Rodar agora");
  struct {
    bool compacto;
    int largura;
    bool mostra;
  } casos[] = {{false, 390, true}, {false, 389, false}, {true, 800, false}, {false, 1200, true}};
  for (const auto& c : casos) EXPECT_EQ(f::mostraPosicao(c.compacto, c.largura), c.mostra) << c.largura;
}

TEST(EtiquetaDaFilaTextos, TheMenuFollowsTheQueueKindAndItsPause) {
  auto valores = [](const std::vector<f::EntradaDoMenuDaFila>& e) {
    std::vector<std::string> r;
    for (const auto& x : e) r.push_back(x.rotulo + "=" + x.valor + (x.perigo ? "!" : ""));
    return r;
  };
  EXPECT_EQ(valores(f::entradasDoMenuDaFila({.compartilhada = false, .desativada = false})),
            (std::vector<std::string>{"Editar mensagem=editar", "Abrir no chat lateral=lateral",
                                      "Desativar fila=alternar", "Mover para baixo=baixo",
                                      "Cancelar mensagem=cancelar!"}));
  EXPECT_EQ(valores(f::entradasDoMenuDaFila({.compartilhada = true, .desativada = true})),
            (std::vector<std::string>{"Editar mensagem=editar", "Ativar fila=alternar", "Mover para baixo=baixo",
                                      "Cancelar mensagem=cancelar!"}));
}

TEST_F(FilaDaConversa, PositionsCountFromOneAndAGonePromptHasNone) {
  const auto c = conversa();
  enfileirar(c, {"a", "b", "c"});
  const Message terceira = filasDoEstado(*estado).filaDe(c.id())[2];
  EXPECT_EQ(posicaoNaFila(*estado, filasDoEstado(*estado).filaDe(c.id())[0]), 1u);
  EXPECT_EQ(posicaoNaFila(*estado, terceira), 3u);
  ASSERT_TRUE(base::rodar(filasDoEstado(*estado).removerDaFilaEm(c.id(), terceira.id())));
  EXPECT_EQ(posicaoNaFila(*estado, terceira), 0u);
  EXPECT_FALSE(temFilaCompartilhada(*estado, c.id()));
}

TEST_F(FilaDaConversa, AQueueStoppedByAFailureCanStillBePausedByThePerson) {
  const auto c = conversa();
  enfileirar(c, {"a"});
  base::rodar(filasDoEstado(*estado).definirPararFilaEmErro(c.id(), true));
  filasDoEstado(*estado)._pausarFila(c.id(), MotivoDaParada::falhou, "erro do modelo");
  ASSERT_EQ(filasDoEstado(*estado).filaParadaDe(c.id())->detalhe, "erro do modelo");
  // The menu offers "Desativar fila" here; choosing it must pause the queue.
  base::rodar(filasDoEstado(*estado).desativarFilaEm(c.id()));
  EXPECT_EQ(filasDoEstado(*estado).filaParadaDe(c.id())->motivo, MotivoDaParada::desativada);
  base::rodar(filasDoEstado(*estado).retomarFilaEm(c.id()));
  EXPECT_FALSE(filasDoEstado(*estado).filaParadaDe(c.id()));
}

TEST_F(FilaDaConversa, APromptOpenedInAChatOfItsOwnLeavesTheQueueWithItsSettings) {
  auto c = conversa();
  c.model = "modelo-x";
  c.thinking = "alto";
  nucleo(*estado).current = c;
  base::rodar(nucleo(*estado).db.upsertConversation(c));
  enfileirar(c, {"a", "b"});
  const std::string b = filasDoEstado(*estado).filaDe(c.id())[1].id();
  const auto nova = base::rodar(abrirMensagemDaFilaEmNovoChat(*estado, c.id(), b));
  ASSERT_TRUE(nova);
  EXPECT_NE(*nova, c.id());
  EXPECT_EQ(textos(c.id()), std::vector<std::string>{"a"});
  const auto guardada = base::rodar(nucleo(*estado).db.getConversation(*nova));
  ASSERT_TRUE(guardada);
  // Made as "Nova conversa"; its first message gives it the usual provisional title.
  EXPECT_EQ(guardada->title, "b");
  EXPECT_EQ(guardada->model, "modelo-x");
  EXPECT_EQ(guardada->thinking, "alto");
  EXPECT_FALSE(guardada->remoteId);
  const auto mensagens = base::rodar(nucleo(*estado).db.listMessages(*nova));
  ASSERT_FALSE(mensagens.empty());
  EXPECT_EQ(mensagens.front().role, "user");
  EXPECT_EQ(mensagens.front().text(), "b");
  // Gone from the queue: nothing to open a second time.
  EXPECT_FALSE(base::rodar(abrirMensagemDaFilaEmNovoChat(*estado, c.id(), b)));
}

} // namespace
} // namespace zerezi
