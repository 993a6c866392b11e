#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "data/banco/conexao_do_banco.hpp"
#include "data/banco/sqlite.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "rede/llm_exception.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/app/turnos/escrita_contada.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

using namespace std::chrono_literals;
using fakes::RoteiroDaResposta;
using zerezi::Message;
using zerezi::ResultadoEnvio;

class Turno : public teste::TurnosTeste {};

const Message& comPapel(const std::vector<Message>& ms, const std::string& papel, int n = 0) {
  for (const auto& m : ms) {
    if (m.role == papel && n-- == 0) return m;
  }
  throw std::runtime_error("no message with role " + papel);
}

TEST_F(Turno, SendStoresTheQuestionAndTheProvidersExactAnswer) {
  auto c = abrir();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Olá", ", mun", "do! ✓"}));

  EXPECT_EQ(base::rodar(estado->send("  Qual é a capital?  ", {})), ResultadoEnvio::enviado);

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  const Message& pergunta = ms[0];
  const Message& resposta = ms[1];
  EXPECT_EQ(pergunta.role, "user");
  EXPECT_EQ(pergunta.text(), "Qual é a capital?");
  EXPECT_EQ(pergunta.status, "completed");
  EXPECT_EQ(resposta.role, "assistant");
  EXPECT_EQ(resposta.status, "completed");
  EXPECT_EQ(resposta.text(), "Olá, mundo! ✓");
  EXPECT_EQ(resposta.model, "m1");
  EXPECT_EQ(resposta.parentId, pergunta.id());
  EXPECT_GT(resposta.createdAt, pergunta.createdAt);
  EXPECT_FALSE(resposta.error);

  ASSERT_EQ(provedor.pedidos().size(), 1u);
  const auto& pedido = provedor.pedidos()[0];
  EXPECT_EQ(pedido.cabecalho("authorization"), "Bearer k-p1");
  EXPECT_EQ(nlohmann::json::parse(pedido.corpo)["model"], "m1");
  EXPECT_EQ(historico(pedido).back(), std::make_pair(std::string("user"), std::string("Qual é a capital?")));

  // The open list ends as stored, the title comes from the question and the
  // session is free.
  ASSERT_EQ(estado->messages.size(), 2u);
  EXPECT_EQ(estado->messages[1].status, "completed");
  EXPECT_EQ(estado->messages[1].text(), "Olá, mundo! ✓");
  EXPECT_EQ(estado->current->title, "Qual é a capital?");
  EXPECT_FALSE(ocupada(c.id()));
  EXPECT_EQ(estado->respostaVivaDe(c.id()), nullptr);
}

TEST_F(Turno, EveryKindOfProviderStreamsIntoTheAnswer) {
  using fakes::formato::sseAnthropic;
  using fakes::formato::sseGemini;
  struct Caso {
    zerezi::ProviderKind kind;
    std::string base;    // after the fake's address
    std::string caminho; // of the chat request
    std::vector<std::string> corpo;
    std::string modelo;
  };
  const std::vector<Caso> casos = {
      {zerezi::ProviderKind::openai, "/local/v1", "/local/v1/chat/completions",
       fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("Olá "), fakes::formato::deltaOpenAi("local")}), "llama"},
      {zerezi::ProviderKind::anthropic, "/v1/", "/v1/messages",
       sseAnthropic({R"({"type":"message_start","message":{"usage":{"input_tokens":3}}})",
                     R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})",
                     R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Olá "}})",
                     R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Claude"}})",
                     R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":2}})",
                     R"({"type":"message_stop"})"}),
       "claude-x"},
      {zerezi::ProviderKind::gemini, "/v1beta/", "/v1beta/models/gemini-x:streamGenerateContent",
       sseGemini({R"({"candidates":[{"content":{"parts":[{"text":"Olá "}]}}]})",
                  R"({"candidates":[{"content":{"parts":[{"text":"Gemini"}]},"finishReason":"STOP"}]})"}),
       "gemini-x"},
  };
  for (const auto& caso : casos) {
    zerezi::ProviderProfile p("k" + caso.modelo);
    p.kind = caso.kind;
    p.baseUrl = provedor.endereco() + caso.base;
    p.model = caso.modelo;
    estado->providers.push_back(p);
    base::rodar(store->writeKey(p.id(), "chave"));
    auto c = gravarConversa("Nova conversa", 1000);
    c.providerId = p.id();
    base::rodar(db->upsertConversation(c));
    provedor.responder("POST", caso.caminho, RoteiroDaResposta::emPedacos(caso.corpo));

    base::rodar(estado->sendEm(c.id(), "Oi"));
    ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); })) << caso.modelo;
    const Message r = linhas(c.id())[1];
    EXPECT_EQ(r.status, "completed") << caso.modelo << ": " << r.error.value_or("");
    EXPECT_EQ(r.text().rfind("Olá ", 0), 0u) << caso.modelo << ": " << r.text();
    EXPECT_EQ(r.model, caso.modelo);
  }
  EXPECT_EQ(provedor.pedidos().size(), casos.size());
}

TEST_F(Turno, ShutdownEndsARunningTurnAsCancelledWithItsText) {
  auto c = abrir();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Metade"}, false));
  base::rodar(estado->send("Oi", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] {
    auto* v = estado->respostaVivaDe(c.id());
    return v && v->text() == "Metade";
  }));
  base::rodar(estado->encerrar());
  EXPECT_FALSE(estado->_algoAndando());
  reabrir();
  const Message r = linhas(c.id()).back();
  EXPECT_EQ(r.status, "cancelled");
  EXPECT_EQ(r.text(), "Metade");
}

TEST_F(Turno, SendWithoutAnOpenConversationStartsOne) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Bem-vindo"}));
  ASSERT_FALSE(estado->current);
  EXPECT_EQ(base::rodar(estado->send("Primeira vez", {})), ResultadoEnvio::enviado);
  ASSERT_TRUE(estado->current);
  auto ms = linhas(estado->current->id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].text(), "Bem-vindo");
  EXPECT_EQ(base::rodar(db->getConversation(estado->current->id()))->title, "Primeira vez");
}

TEST_F(Turno, PrivateContextBlocksTheModelEchoesNeverReachTheAnswer) {
  struct Caso {
    std::vector<std::string> deltas;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {{"Antes <zerezi_cont", "exto_interno tipo=\"x\">segredo</zerezi_conte", "xto_interno> depois"}, "Antes  depois"},
      {{"<zerezi_contexto_interno tipo=\"y\">", "tudo privado", "</zerezi_contexto_interno>Só isto"}, "Só isto"},
      {{"se a <", " b e c <"}, "se a < b e c <"},
      // Echoed in another letter case, as the one-pass reader accepts it.
      {{"Antes <ZEREZI_CONTEXTO_INT", "ERNO tipo=\"x\">segredo</Zerezi_Contexto_", "Interno> depois"}, "Antes  depois"},
  };
  for (const auto& caso : casos) {
    auto c = gravarConversa("Nova conversa", 1000);
    provedor.responder("POST", "/v1/chat/completions", resposta(caso.deltas));
    bool vazou = false;
    auto ouvinte = estado->adicionarOuvinte([&] {
      if (const Message* v = estado->respostaVivaDe(c.id()))
        vazou =
            vazou || v->text().find("privado") != std::string::npos || v->text().find("segredo") != std::string::npos;
    });
    base::rodar(estado->sendEm(c.id(), "Oi"));
    ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); }));
    estado->removerOuvinte(ouvinte);
    EXPECT_EQ(linhas(c.id())[1].text(), caso.esperado);
    EXPECT_FALSE(vazou) << caso.esperado;
  }
}

TEST_F(Turno, TheNextTurnCarriesTheConversationsHistory) {
  auto c = abrir();
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {resposta({"Primeira resposta"}), resposta({"Segunda"})});
  base::rodar(estado->send("Primeira pergunta", {}));
  base::rodar(estado->send("Segunda pergunta", {}));

  ASSERT_EQ(provedor.pedidos().size(), 2u);
  auto h = historico(provedor.pedidos()[1]);
  std::vector<std::pair<std::string, std::string>> conversa;
  for (auto& m : h)
    if (m.first != "system") conversa.push_back(m);
  EXPECT_EQ(conversa,
            (std::vector<std::pair<std::string, std::string>>{
                {"user", "Primeira pergunta"}, {"assistant", "Primeira resposta"}, {"user", "Segunda pergunta"}}));
  EXPECT_EQ(linhas(c.id()).size(), 4u);
}

TEST_F(Turno, EntriesThatTakeNothingTouchNothing) {
  auto c = abrir();
  struct Caso {
    const char* nome;
    std::function<ResultadoEnvio()> enviar;
    ResultadoEnvio esperado;
  };
  std::vector<Caso> casos = {
      {"blank text", [&] { return base::rodar(estado->send(" \n\t ", {})); }, ResultadoEnvio::vazio},
      {"blank text elsewhere", [&] { return base::rodar(estado->sendEm("outra", "  ", {})); }, ResultadoEnvio::vazio},
      {"unknown conversation", [&] { return base::rodar(estado->sendEm("nao-existe", "Oi", {})); },
       ResultadoEnvio::vazio},
      {"no provider",
       [&] {
         auto guardados = std::move(estado->providers);
         estado->providers.clear();
         auto r = base::rodar(estado->send("Oi", {}));
         estado->providers = std::move(guardados);
         return r;
       },
       ResultadoEnvio::indisponivel},
  };
  for (auto& caso : casos) EXPECT_EQ(caso.enviar(), caso.esperado) << caso.nome;
  EXPECT_TRUE(linhas(c.id()).empty());
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(Turno, ProvisionalTitleFromTheFirstQuestion) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"ok"}));
  const std::string q48(48, 'a');
  struct Caso {
    std::string titulo;
    std::string texto;
    bool automaticos;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"Nova conversa", q48 + "b", true, q48 + "..."},
      {"Nova conversa", q48, true, q48},
      {"Nova conversa", "Pergunta", false, "Nova conversa"},
      {"Meu título", "Pergunta", true, "Meu título"},
  };
  for (const auto& caso : casos) {
    base::rodar(store->setTitulosAutomaticos(caso.automaticos));
    auto c = gravarConversa(caso.titulo, 1000);
    ASSERT_EQ(base::rodar(estado->sendEm(c.id(), caso.texto)), ResultadoEnvio::enviado);
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()) && !linhas(c.id()).empty(); }));
    EXPECT_EQ(base::rodar(db->getConversation(c.id()))->title, caso.esperado) << caso.texto;
  }
}

// The entry's copy of the conversation is older than what the person did
// meanwhile: the provisional title must not write it back.
TEST_F(Turno, TheProvisionalTitleLeavesChangesMadeMeanwhile) {
  struct Caso {
    std::string nome;
    std::function<void(zerezi::Conversation&)> entretanto;
    std::string titulo;
    std::string projeto;
    bool fixada;
  };
  const std::vector<Caso> casos = {
      {"renamed", [](zerezi::Conversation& c) { c.title = "Renomeada"; }, "Renomeada", "", false},
      {"moved and pinned",
       [](zerezi::Conversation& c) {
         c.projeto = "/srv/projeto";
         c.pinned = true;
       },
       "Pergunta", "/srv/projeto", true},
  };
  for (const auto& caso : casos) {
    const auto copia = gravarConversa("Nova conversa", 1000);
    auto guardada = *base::rodar(db->getConversation(copia.id()));
    caso.entretanto(guardada);
    base::rodar(db->upsertConversation(guardada));
    base::rodar(motorDeTurnos(*estado)._tituloProvisorio(copia, "Pergunta"));
    const auto depois = *base::rodar(db->getConversation(copia.id()));
    EXPECT_EQ(depois.title, caso.titulo) << caso.nome;
    EXPECT_EQ(depois.projeto, caso.projeto) << caso.nome;
    EXPECT_EQ(depois.pinned, caso.fixada) << caso.nome;
  }
}

TEST_F(Turno, ProviderFailuresEndInAFailedAnswerAfterTheQuestion) {
  struct Caso {
    const char* nome;
    RoteiroDaResposta roteiro;
    std::string trecho; // of the stored error
  };
  std::vector<Caso> casos = {
      {"server error", RoteiroDaResposta::inteira(500, R"({"error":{"message":"modelo caiu"}})"), "modelo caiu"},
      {"refused key", RoteiroDaResposta::inteira(401, R"({"error":{"message":"chave recusada"}})"), "chave recusada"},
      {"error in the stream",
       RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi({R"({"error":{"message":"cota estourada"}})"}, false)),
       "cota estourada"},
      {"nothing written", resposta({}), "resposta_vazia"},
  };
  for (auto& caso : casos) {
    auto c = gravarConversa("Nova conversa", 1000);
    provedor.responder("POST", "/v1/chat/completions", caso.roteiro);
    ASSERT_EQ(base::rodar(estado->sendEm(c.id(), "Minha pergunta")), ResultadoEnvio::enviado) << caso.nome;
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()) && linhas(c.id()).size() == 2; })) << caso.nome;
    auto ms = linhas(c.id());
    EXPECT_EQ(ms[0].text(), "Minha pergunta") << caso.nome;
    EXPECT_EQ(ms[1].status, "failed") << caso.nome;
    ASSERT_TRUE(ms[1].error) << caso.nome;
    EXPECT_NE(ms[1].error->find(caso.trecho), std::string::npos) << caso.nome << ": " << *ms[1].error;
    EXPECT_EQ(estado->sessoes[c.id()]->ultimoDesfecho, zerezi::TrabalhoNaLista::falhou) << caso.nome;
  }
}

TEST_F(Turno, AConnectionDroppedBeforeAnyTextIsTriedOnceMore) {
  auto c = abrir();
  RoteiroDaResposta caiu;
  caiu.derrubar = true;
  caiu.pedacos = {{"data: {\"choices\":[{\"index\":0,\"del", 0ms}};
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {caiu, resposta({"Voltou"})});
  base::rodar(estado->send("Oi", {}));
  EXPECT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_EQ(comPapel(linhas(c.id()), "assistant").text(), "Voltou");
  EXPECT_EQ(comPapel(linhas(c.id()), "assistant").status, "completed");
}

// A loss after a tool round is the network's, with its one retry, in a
// chat as in a coding chat: the next stream dropped inside an event or
// after a whole one, or its connection refused.
TEST_F(Turno, ANetworkLossAfterAToolRoundFailsAsANetworkErrorNotAsAnEmptyAnswer) {
  const std::string arquivo = raiz_ + "/escritas.txt";
  zerezi::Projetos::instance().usar(*store);
  // A tool each kind of chat is offered: it writes down its call, then
  // (when asked) the provider's address stops answering.
  bool recusar = false;
  auto corpo = [&](zerezi::PedidoFerramenta p, zerezi::ChamadaDeFerramenta) {
    if (recusar) provedor.silenciar();
    return teste::escreverContando(std::move(p), "");
  };
  zerezi::registrarCorpoDoCatalogo("baixar_arquivo", corpo);
  zerezi::registrarCorpoDoCatalogo(teste::kFerramentaDeEscrita, corpo);
  RoteiroDaResposta caiu;
  caiu.derrubar = true;
  caiu.pedacos = {{"data: {\"choices\":[{\"index\":0,\"del", 0ms}};
  // Cut after a whole event: the end of the answer never came.
  RoteiroDaResposta cortada;
  cortada.derrubar = true;
  cortada.pedacos = {{"data: {\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\"}}]}\n\n", 0ms}};
  struct Caso {
    bool codigo, recusa;
    const RoteiroDaResposta* perda = nullptr;
  };
  // Each failed coding turn leaves a mission waiting for the network, and
  // missions have few places: two coding cases.
  for (const Caso caso : {Caso{false, false, &caiu}, Caso{false, true, &caiu}, Caso{false, false, &cortada},
                          Caso{true, false, &caiu}, Caso{true, false, &cortada}}) {
    const std::string oque = std::string(caso.codigo ? "code, " : "chat, ") +
                             (caso.recusa                 ? "connection refused"
                              : caso.perda == &cortada ? "cut after an event"
                                                       : "dropped mid-stream");
    recusar = caso.recusa;
    auto c = gravarConversa(oque, 1000);
    if (caso.codigo) {
      // A project of its own: a failed coding turn leaves its project's work waiting for the network.
      zerezi::Projeto projeto;
      projeto.nome = "projeto-" + c.id();
      projeto.caminho = raiz_ + "/" + projeto.nome;
      std::filesystem::create_directories(projeto.caminho);
      base::rodar(zerezi::Projetos::instance().abrir(projeto));
      c.codigo = true;
      c.projeto = projeto.nome;
      base::rodar(db->upsertConversation(c));
    }
    provedor.esquecerPedidos();
    std::remove(arquivo.c_str());
    const char* ferramenta = caso.codigo ? teste::kFerramentaDeEscrita : "baixar_arquivo";
    provedor.responderEmSequencia(
        "POST", "/v1/chat/completions",
        {chamadas({{"c1", ferramenta, {{"caminho", arquivo}, {"conteudo", "linha\n"}}}}), *caso.perda});
    ASSERT_EQ(base::rodar(estado->sendEm(c.id(), "Grave a linha")), ResultadoEnvio::enviado) << oque;
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()) && linhas(c.id()).size() == 2; }, 10s)) << oque;
    const Message m = comPapel(linhas(c.id()), "assistant");
    EXPECT_EQ(m.status, "failed") << oque;
    ASSERT_TRUE(m.error) << oque;
    EXPECT_EQ(m.error->find("resposta_vazia"), std::string::npos) << oque << ": " << *m.error;
    EXPECT_EQ(zerezi::diagnosticarFalhaDoMotor(zerezi::LlmException(*m.error)).tipo,
              zerezi::TipoDeFalhaDoMotor::conexao)
        << oque << ": " << *m.error;
    EXPECT_EQ(teste::lerArquivo(arquivo), "linha\n") << oque << ": the round ran once";
    EXPECT_FALSE(m.acoes.empty()) << oque << ": the round's action stays on the answer";
    if (caso.recusa) {
      provedor.voltar();
    } else {
      EXPECT_EQ(provedor.pedidos().size(), 3u) << oque << ": the lost stream is tried once more";
    }
  }
  zerezi::CatalogoDeFerramentas::instance().remover("baixar_arquivo");
  zerezi::CatalogoDeFerramentas::instance().remover(teste::kFerramentaDeEscrita);
}

TEST_F(Turno, AnAnswerCutAtTheCeilingIsContinuedFourTimesThenMarkedIncomplete) {
  auto c = abrir();
  std::vector<RoteiroDaResposta> partes;
  for (int i = 1; i <= 6; ++i) partes.push_back(resposta({"parte" + std::to_string(i) + " "}, true, "length"));
  provedor.responderEmSequencia("POST", "/v1/chat/completions", partes);
  base::rodar(estado->send("Escreva muito", {}));

  ASSERT_EQ(provedor.pedidos().size(), 5u);
  auto ultimo = historico(provedor.pedidos()[4]);
  ASSERT_GE(ultimo.size(), 2u);
  EXPECT_EQ(ultimo[ultimo.size() - 2],
            std::make_pair(std::string("assistant"), std::string("parte1 parte2 parte3 parte4 ")));
  EXPECT_EQ(ultimo.back().first, "user");
  EXPECT_EQ(ultimo.back().second.rfind("Continue exatamente de onde parou", 0), 0u);

  const auto ms = linhas(c.id());
  const Message& r = comPapel(ms, "assistant");
  EXPECT_EQ(r.status, "completed");
  EXPECT_EQ(r.text(), "parte1 parte2 parte3 parte4 parte5");
  std::vector<std::string> marcas;
  for (const auto& p : r.parts)
    if (p.type() == "resposta_incompleta") marcas.push_back(p.text().value_or(""));
  EXPECT_EQ(marcas, std::vector<std::string>{"teto"});
}

TEST_F(Turno, StopMidStreamKeepsWhatArrivedAsCancelled) {
  auto c = abrir();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Começo da ", "resposta"}, false));
  EXPECT_EQ(base::rodar(estado->send("Oi", {}, {.aguardarConclusao = false})), ResultadoEnvio::enviado);
  ASSERT_TRUE(teste::esperarAte([&] {
    auto* v = estado->respostaVivaDe(c.id());
    return v && v->text() == "Começo da resposta";
  }));
  EXPECT_TRUE(estado->streaming());
  EXPECT_EQ(estado->streamingMessageId(), estado->respostaVivaDe(c.id())->id());

  estado->stop();
  EXPECT_FALSE(estado->streaming()) << "at once";
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()); }));
  const auto ms = linhas(c.id());
  const Message& r = comPapel(ms, "assistant");
  EXPECT_EQ(r.status, "cancelled");
  EXPECT_EQ(r.text(), "Começo da resposta");
  EXPECT_TRUE(teste::esperarAte([&] { return provedor.desligadosPeloCliente() == 1; })) << "the stream was closed";
}

TEST_F(Turno, AStopWhileTheTurnPreparesIsNotLost) {
  auto c = gravarConversa("Nova conversa", 1000);
  provedor.responder("POST", "/v1/chat/completions", resposta({"não devia chegar"}));
  // The provider's key is read after the context is built, before the stream
  // starts.
  cofre->aoLer = [&] { estado->stopEm(c.id()); };
  base::rodar(estado->sendEm(c.id(), "Oi"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); }));
  cofre->aoLer = nullptr;
  EXPECT_EQ(linhas(c.id())[1].status, "cancelled");
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(Turno, ABusyConversationQueuesAndRunsTheQueueWhenFree) {
  auto c = abrir();
  auto lenta = resposta({"Primeira"});
  lenta.pedacos.front().antes = 400ms;
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {lenta, resposta({"Resposta da fila"})});
  ASSERT_EQ(base::rodar(estado->send("Um", {}, {.aguardarConclusao = false})), ResultadoEnvio::enviado);
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1u; }));

  EXPECT_EQ(base::rodar(estado->send("Dois", {})), ResultadoEnvio::enfileirado);
  ASSERT_EQ(estado->filaDe(c.id()).size(), 1u);
  EXPECT_EQ(estado->filaDe(c.id())[0].status, "queued");
  EXPECT_EQ(provedor.pedidos().size(), 1u) << "nothing runs beside the busy turn";

  ASSERT_TRUE(teste::esperarAte([&] {
    auto ms = linhas(c.id());
    return ms.size() == 4 && ms[3].status == "completed" && !ocupada(c.id());
  }));
  std::vector<std::string> vistos;
  for (const auto& m : linhas(c.id())) vistos.push_back(m.role + ":" + m.status + ":" + m.text());
  EXPECT_EQ(vistos, (std::vector<std::string>{"user:completed:Um", "assistant:completed:Primeira",
                                              "user:completed:Dois", "assistant:completed:Resposta da fila"}));
  EXPECT_TRUE(estado->filaDe(c.id()).empty());
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_EQ(historico(provedor.pedidos()[1]).back().second, "Dois");
}

TEST_F(Turno, AStoppedTurnLeavesItsQueueStopped) {
  auto c = abrir();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Primeira"}, false));
  base::rodar(estado->send("Um", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1u; }));
  EXPECT_EQ(base::rodar(estado->send("Dois", {})), ResultadoEnvio::enfileirado);
  estado->stop();
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()); }));
  teste::girar(100ms);
  EXPECT_EQ(estado->filaDe(c.id()).size(), 1u);
  EXPECT_EQ(estado->paradas.count(c.id()), 1u);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

TEST_F(Turno, TwoConversationsStreamAtOnce) {
  fakes::ProvedorDeIa outro;
  adicionarProvedor("p2", outro, "m2");
  auto a = gravarConversa("Nova conversa", 1000);
  auto b = gravarConversa("Nova conversa", 1000);
  b.providerId = "p2";
  base::rodar(db->upsertConversation(b));
  provedor.responder("POST", "/v1/chat/completions", resposta({"de A"}, false));
  outro.responder("POST", "/v1/chat/completions", resposta({"de B"}, false));

  base::rodar(estado->sendEm(a.id(), "Pergunta A"));
  base::rodar(estado->sendEm(b.id(), "Pergunta B"));
  ASSERT_TRUE(teste::esperarAte([&] {
    auto* va = estado->respostaVivaDe(a.id());
    auto* vb = estado->respostaVivaDe(b.id());
    return va && vb && va->text() == "de A" && vb->text() == "de B";
  }));
  EXPECT_TRUE(estado->conversaGerando(a.id()));
  EXPECT_TRUE(estado->conversaGerando(b.id()));
  EXPECT_EQ(estado->streamingConversaId(), a.id()) << "the session made first";
  EXPECT_EQ(estado->respostaVivaDe(b.id())->model, "m2");

  estado->stopEm(a.id());
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(a.id()); }));
  EXPECT_TRUE(estado->conversaGerando(b.id())) << "stopping one leaves the other";
  EXPECT_EQ(estado->streamingConversaId(), b.id());
  estado->stopEm(b.id());
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(b.id()); }));
  EXPECT_EQ(comPapel(linhas(a.id()), "assistant").text(), "de A");
  EXPECT_EQ(comPapel(linhas(b.id()), "assistant").text(), "de B");
}

TEST_F(Turno, AnAccountChangeWhileTheEntryWaitsWritesNothing) {
  auto c = gravarConversa("Nova conversa", 1000);
  provedor.responder("POST", "/v1/chat/completions", resposta({"nunca"}));
  std::optional<std::string> erro;
  bool fim = false;
  auto envio = [&]() -> base::Tarefa<void> {
    try {
      co_await estado->sendEm(c.id(), "Pergunta");
    } catch (const zerezi::ErroDeEstado& e) {
      erro = e.what();
    }
    fim = true;
  };
  base::disparar(envio(), "envio");
  // The entry is waiting for the database; the account changes meanwhile.
  base::rodar(store->setContaLocal("outra@conta"));
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_EQ(erro, "A conta mudou durante o envio.");
  EXPECT_TRUE(linhas(c.id()).empty());
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(Turno, ARefusedTurnSortsAfterAQuestionStampedInTheFuture) {
  estado->providers[0].model = "";
  auto c = gravarConversa("Nova conversa", 1000);
  const auto futuro = zerezi::AppState::nowMs() + 3'600'000;
  Message antiga("antiga", c.id(), "assistant", {zerezi::ContentPart::text("de outro relógio")}, futuro, futuro);
  base::rodar(db->upsertMessage(antiga));

  base::rodar(estado->sendEm(c.id(), "Oi"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 3 && !ocupada(c.id()); }));
  auto ms = linhas(c.id());
  EXPECT_EQ(ms[1].text(), "Oi");
  EXPECT_EQ(ms[1].createdAt, futuro + 1);
  EXPECT_EQ(ms[2].status, "failed");
  EXPECT_EQ(ms[2].error, "Nenhum modelo selecionado. Escolha um modelo no topo da conversa.");
  EXPECT_GT(ms[2].createdAt, ms[1].createdAt);
  EXPECT_TRUE(provedor.pedidos().empty());
}

// A database failure that quotes a key, an address and the user's home: none
// of them may reach the failed answer, the queue's reason or the log.
TEST_F(Turno, AFailureWhileTheTurnPreparesOrFinishesKeepsNoSecretNorPersonalData) {
  const std::string chave = "sk-abcdefghijklmnopqrstuvwxyz012345";
  const std::string falha = "disco cheio em /home/ana/.local/zerezi.db para ana.silva@exemplo.com.br com " + chave;
  struct Caso {
    const char* nome;
    const char* tabela; // whose writes fail
    const char* quando;
    const char* prefixo; // of the stored error
  };
  const Caso casos[] = {
      // The turn moves the conversation to the active provider before it has an answer.
      {"preparation", "conversations", "NEW.provider_id = 'p1'", "falha_preparacao: "},
      {"finishing", "messages", "NEW.role = 'assistant' AND NEW.status = 'completed'", "falha_finalizacao: "},
  };
  auto conexao = base::rodar(db->db());
  for (const auto& caso : casos) {
    base::rodar(conexao->executar([&](zerezi::sqlite::Conexao& c) {
      for (const char* quando : {"INSERT", "UPDATE"})
        c.executar(std::string("CREATE TRIGGER quebra_") + quando + " BEFORE " + quando + " ON " + caso.tabela +
                   " WHEN " + caso.quando + " BEGIN SELECT RAISE(ABORT, '" + falha + "'); END;");
    }));
    auto c = gravarConversa("Nova conversa", 1000);
    provedor.responder("POST", "/v1/chat/completions", resposta({"Olá"}));
    ASSERT_EQ(base::rodar(estado->sendEm(c.id(), "Pergunta")), ResultadoEnvio::enviado) << caso.nome;
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()) && linhas(c.id()).size() == 2; })) << caso.nome;
    base::rodar(conexao->executar([](zerezi::sqlite::Conexao& c) { c.executar("DROP TRIGGER quebra_INSERT; DROP TRIGGER quebra_UPDATE;"); }));

    const auto resposta = comPapel(linhas(c.id()), "assistant");
    EXPECT_EQ(resposta.status, "failed") << caso.nome;
    const std::string erro = resposta.error.value_or("");
    const auto eventos = this->eventos("geracao_finalizacao_falhou");
    ASSERT_FALSE(eventos.empty()) << caso.nome;
    const std::string registrado = eventos.back()["dados"]["erro"];
    const std::string motivo = zerezi::filasDoEstado(*estado).paradas[c.id()].detalhe;
    EXPECT_EQ(erro.rfind(caso.prefixo, 0), 0u) << caso.nome << ": " << erro;
    for (const auto& [onde, texto] : {std::pair<const char*, std::string>{"answer", erro},
                                      std::pair<const char*, std::string>{"log", registrado},
                                      std::pair<const char*, std::string>{"queue", motivo}}) {
      EXPECT_NE(texto.find("disco cheio em [PASTA DO USUÁRIO]/.local/zerezi.db"), std::string::npos)
          << caso.nome << ", " << onde << ": " << texto;
      for (const std::string& proibido : {chave, std::string("ana.silva@"), std::string("/home/ana")})
        EXPECT_EQ(texto.find(proibido), std::string::npos) << caso.nome << ", " << onde << ": " << texto;
    }
  }
}

} // namespace
