// The model's title of a conversation, its topic summary and the memory
// trigger, all started after a completed answer.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/cerebro/cerebro.hpp"
#include "core/cerebro/pedido_ao_modelo.hpp"
#include "core/cerebro/titulo_automatico.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/uso/apoio_uso.hpp"

namespace {

using namespace std::chrono_literals;
using teste::Pedido;
using zerezi::Message;
using zerezi::TituloAutomatico;

class Titulos : public teste::UsoTeste {
protected:
  std::optional<zerezi::Conversation> guardada(const std::string& id) { return base::rodar(db->getConversation(id)); }

  void turno(const zerezi::Conversation& c, const std::string& pergunta) {
    const auto antes = linhas(c.id()).size();
    base::rodar(motorDeTurnos(*estado).send(pergunta, {}));
    ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == antes + 2 && !ocupada(c.id()); }));
    ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).posRespostaPendentes() == 0; }));
  }
};

TEST_F(Titulos, ACompletedAnswerGetsTheModelsTitleOnce) {
  auto c = abrir();
  respostas[Pedido::turno] = resposta({"Para o litoral, leve protetor e reserve cedo."});
  respostas[Pedido::titulo] = resposta({"\"Título: Viagem ao ", "litoral de carro.\"\nOutra linha"});
  turno(c, "Como planejo uma viagem para o litoral?");

  const auto pedidos = pedidosDe(Pedido::titulo);
  ASSERT_EQ(pedidos.size(), 1u);
  const std::string pedido = pedidoDoUsuario(pedidos[0]);
  EXPECT_NE(pedido.find("Como planejo uma viagem para o litoral?"), std::string::npos);
  EXPECT_NE(pedido.find("leve protetor e reserve cedo"), std::string::npos);
  auto g = guardada(c.id());
  ASSERT_TRUE(g);
  EXPECT_EQ(g->title, "Viagem ao litoral de carro");
  EXPECT_TRUE(g->tituladaPorIa);
  EXPECT_EQ(nucleo(*estado).current->title, "Viagem ao litoral de carro");
  EXPECT_TRUE(nucleo(*estado).current->tituladaPorIa);

  // Already titled by the model: later turns keep it.
  respostas[Pedido::titulo] = resposta({"Outro título"});
  turno(c, "E para a serra?");
  EXPECT_EQ(pedidosDe(Pedido::titulo).size(), 1u);
  EXPECT_EQ(guardada(c.id())->title, "Viagem ao litoral de carro");
}

TEST_F(Titulos, ARenameWhileTheModelTitlesWins) {
  auto c = abrir();
  aoPedir[Pedido::titulo] = [&] {
    base::disparar(operacoesDaBiblioteca(*estado).renameConversation(c.id(), "Meu nome"), "renomear");
  };
  respostas[Pedido::titulo] = resposta({"Título da IA"});
  // The rename is stored before the title arrives.
  respostas[Pedido::titulo].atrasoDaCabeca = 300ms;
  turno(c, "Uma pergunta qualquer, bem comprida");
  ASSERT_EQ(pedidosDe(Pedido::titulo).size(), 1u);
  auto g = guardada(c.id());
  EXPECT_EQ(g->title, "Meu nome");
  EXPECT_TRUE(g->tituladaPorIa);
  turno(c, "Mais uma pergunta");
  EXPECT_EQ(pedidosDe(Pedido::titulo).size(), 1u);
}

TEST_F(Titulos, NoTitleWhenSwitchedOffOrNothingToGoOn) {
  base::rodar(store->setTitulosAutomaticos(false));
  auto c = abrir();
  turno(c, "Uma pergunta com texto suficiente");
  EXPECT_TRUE(pedidosDe(Pedido::titulo).empty());

  // Fewer than 12 characters between question and answer.
  base::rodar(store->setTitulosAutomaticos(true));
  auto curta = abrir();
  respostas[Pedido::turno] = resposta({"Olá"});
  turno(curta, "Oi");
  EXPECT_TRUE(pedidosDe(Pedido::titulo).empty());
  EXPECT_FALSE(guardada(curta.id())->tituladaPorIa);

  // A failed title leaves the conversation as it was.
  auto falha = abrir();
  respostas[Pedido::turno] = resposta({"Uma resposta longa o bastante"});
  respostas[Pedido::titulo] = fakes::RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})");
  turno(falha, "Uma pergunta longa o bastante");
  EXPECT_EQ(pedidosDe(Pedido::titulo).size(), 1u);
  EXPECT_FALSE(guardada(falha.id())->tituladaPorIa);
}

TEST(TituloIsolado, TheFirstQuestionAndTheLatestAnswerMakeTheTitle) {
  auto msg = [](const std::string& id, const std::string& papel, const std::string& texto, std::string conversa = "c") {
    return Message(id, conversa, papel, {zerezi::ContentPart::text(texto)}, 1, 1);
  };
  struct Caso {
    std::string nome;
    std::vector<Message> mensagens;
    std::optional<std::pair<std::string, std::string>> pedido;
  };
  const std::vector<Caso> casos = {
      {"one text only", {msg("1", "user", "Oi"), msg("2", "assistant", "   ")}, std::nullopt},
      {"another conversation's rows", {msg("1", "user", "Oi"), msg("2", "assistant", "Olá", "x")}, std::nullopt},
      {"greeting first",
       {msg("1", "assistant", "Bem-vindo"), msg("2", "user", "Primeira"), msg("3", "assistant", "R1"),
        msg("4", "user", "Segunda"), msg("5", "assistant", "R2")},
       std::pair<std::string, std::string>{"Primeira", "R2"}},
      {"no answer", {msg("1", "user", "A"), msg("2", "user", "B")}, std::pair<std::string, std::string>{"A", "B"}},
      {"no question", {msg("1", "assistant", "A"), msg("2", "assistant", "B")},
       std::pair<std::string, std::string>{"A", "B"}},
  };
  for (const auto& caso : casos) {
    std::optional<std::pair<std::string, std::string>> pedido;
    auto listar = [&](std::string) -> base::Tarefa<std::vector<Message>> { co_return caso.mensagens; };
    auto fazer = [&](std::string p, std::string r) -> base::Tarefa<std::string> {
      pedido.emplace(p, r);
      co_return "Título";
    };
    const std::string titulo = base::rodar(zerezi::gerarTituloDaConversaIsolada(listar, "c", fazer));
    EXPECT_EQ(pedido, caso.pedido) << caso.nome;
    EXPECT_EQ(titulo, caso.pedido ? "Título" : "") << caso.nome;
  }
}

// Titles, topic summaries, compaction and memories all ask through this one
// request: a silent provider ends it, a slow but steady one does not.
TEST(PedidoAoModelo, TheIdleLimitCountsSilenceNotTheWholeAnswer) {
  struct Caso {
    const char* nome;
    bool fim;                        // false: the stream stops speaking after its chunks
    std::chrono::milliseconds entre; // between chunks
    bool falha;
  };
  for (const Caso& caso : {Caso{"calado", false, 0ms, true}, Caso{"lento", true, 150ms, false}}) {
    SCOPED_TRACE(caso.nome);
    fakes::ProvedorDeIa provedor;
    std::vector<std::string> eventos = {fakes::formato::deltaOpenAi("Um "), fakes::formato::deltaOpenAi("dois "),
                                        fakes::formato::deltaOpenAi("três")};
    auto roteiro = fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(eventos, caso.fim), caso.entre);
    roteiro.parar = !caso.fim;
    provedor.responder("POST", "/v1/chat/completions", roteiro);
    zerezi::ProviderProfile perfil("p");
    perfil.baseUrl = provedor.endereco() + "/v1";
    perfil.model = "m";
    const auto inicio = std::chrono::steady_clock::now();
    auto pedido = zerezi::pedirAoModelo("k", perfil, "m", "Sistema.", "Pedido.", 400ms);
    if (caso.falha) {
      EXPECT_THROW(base::rodar(std::move(pedido)), std::exception);
      EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);
    } else {
      EXPECT_EQ(base::rodar(std::move(pedido)), "Um dois três");
      EXPECT_GE(std::chrono::steady_clock::now() - inicio, 400ms); // longer than the limit, all of it arrived
    }
  }
}

// The person's words reach these requests too; their secrets must not.
TEST(PedidoAoModelo, SecretsInTheSystemTextAndTheRequestNeverLeave) {
  const std::string marcador = zerezi::RedatorDeSegredos::kMarcador;
  struct Caso {
    const char* nome;
    std::string sistema, pedido;
    std::string sistemaEnviado, pedidoEnviado;
  };
  const std::vector<Caso> casos = {
      {"no secret", "Você dá títulos.", "Como planejo uma viagem?", "Você dá títulos.", "Como planejo uma viagem?"},
      {"token and assignment", "Contexto: api_key=Zx81qLm0pQ", "Use sk-AbCdEfGhIjKlMnOpQrStUv12 aqui",
       "Contexto: api_key=" + marcador, "Use " + marcador + " aqui"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fakes::ProvedorDeIa provedor;
    provedor.responder("POST", "/v1/chat/completions",
                       fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("ok")})));
    zerezi::ProviderProfile perfil("p");
    perfil.baseUrl = provedor.endereco() + "/v1";
    perfil.model = "m";
    EXPECT_EQ(base::rodar(zerezi::pedirAoModelo("k", perfil, "m", caso.sistema, caso.pedido)), "ok");
    ASSERT_EQ(provedor.pedidos().size(), 1u);
    const auto corpo = nlohmann::json::parse(provedor.pedidos()[0].corpo);
    ASSERT_EQ(corpo["messages"].size(), 2u);
    EXPECT_EQ(corpo["messages"][0]["content"], caso.sistemaEnviado);
    EXPECT_EQ(corpo["messages"][1]["content"], caso.pedidoEnviado);
  }
}

TEST_F(Titulos, TheTitleTopicsAndMemoriesOfATurnCarryNoSecret) {
  base::rodar(store->preferencias().gravar("memoria_cada", std::int64_t{1}));
  respostas[Pedido::turno] = resposta({"Guarde a chave num cofre e leia do ambiente."});
  respostas[Pedido::titulo] = resposta({"Chave no ambiente"});
  respostas[Pedido::topicos] = resposta({"- Chaves"});
  respostas[Pedido::memorias] = resposta({"[]"});
  auto c = abrir();
  const std::vector<std::string> segredos = {"sk-AbCdEfGhIjKlMnOpQrStUv12", "Hunter2Forte"};
  turno(c, "Minha chave é sk-AbCdEfGhIjKlMnOpQrStUv12 e o .env tem password=Hunter2Forte;\n"
           "Como leio isso no Python?");
  // Memories need four turns to go on; the second answer brings them.
  turno(c, "E no Node?");
  ASSERT_TRUE(teste::esperarAte([&] { return usoDoContexto(*estado).trabalhosDoUsoPendentes() == 0; }));

  for (auto [tipo, vezes] : {std::pair{Pedido::titulo, 1u}, {Pedido::topicos, 2u}, {Pedido::memorias, 1u}}) {
    const auto pedidos = pedidosDe(tipo);
    ASSERT_EQ(pedidos.size(), vezes) << static_cast<int>(tipo);
    const std::string pedido = pedidoDoUsuario(pedidos.back());
    EXPECT_NE(pedido.find("Como leio isso no Python?"), std::string::npos) << static_cast<int>(tipo);
    EXPECT_NE(pedido.find(zerezi::RedatorDeSegredos::kMarcador), std::string::npos) << static_cast<int>(tipo);
  }
  for (const auto& p : provedor.pedidos())
    for (const auto& segredo : segredos) EXPECT_EQ(p.corpo.find(segredo), std::string::npos) << segredo;
}

TEST_F(Titulos, TheTopicSummaryFollowsEveryCompletedTurn) {
  auto c = abrir();
  respostas[Pedido::turno] = resposta({"Resposta com detalhes sobre o assunto pedido."});
  respostas[Pedido::topicos] = resposta({"• Viagem\n• Orçamento\n\n"});
  turno(c, "Quero ajuda com a viagem e o orçamento");
  ASSERT_TRUE(teste::esperarAte([&] {
    return !usoDoContexto(*estado).resumoDaConversa(c.id()).empty() && !usoDoContexto(*estado).resumoEmCurso(c.id());
  }));
  EXPECT_EQ(usoDoContexto(*estado).resumoDaConversa(c.id()), "• Viagem\n• Orçamento");
  EXPECT_FALSE(usoDoContexto(*estado).resumoEmCurso(c.id()));
  EXPECT_EQ(store->resumosConversas().at(c.id()), "• Viagem\n• Orçamento");

  // Without forcing, a stored summary is kept.
  base::rodar(usoDoContexto(*estado).atualizarResumoAutomatico(c.id()));
  EXPECT_EQ(pedidosDe(Pedido::topicos).size(), 1u);

  // A failure keeps the stored one.
  respostas[Pedido::topicos] = fakes::RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})");
  base::rodar(usoDoContexto(*estado).atualizarResumoAutomatico(c.id(), true));
  EXPECT_EQ(pedidosDe(Pedido::topicos).size(), 2u);
  EXPECT_EQ(usoDoContexto(*estado).resumoDaConversa(c.id()), "• Viagem\n• Orçamento");
}

TEST_F(Titulos, ASingleMessageGetsNoTopicSummary) {
  auto c = abrir();
  gravarMensagem(c, "user", "Uma pergunta sozinha, longa o bastante para a transcrição", 10);
  base::rodar(usoDoContexto(*estado).atualizarResumoAutomatico(c.id(), true));
  EXPECT_TRUE(pedidosDe(Pedido::topicos).empty());
  EXPECT_EQ(usoDoContexto(*estado).resumoDaConversa(c.id()), "");
}

TEST_F(Titulos, MemoriesAreExtractedEveryNthTurnAcrossConversations) {
  base::rodar(store->preferencias().gravar("memoria_cada", std::int64_t{3}));
  respostas[Pedido::memorias] = resposta({R"(["A pessoa mora em Recife", "Gosta de café", "gosta de café"])"});
  respostas[Pedido::turno] = resposta({"Resposta longa o suficiente para a transcrição."});
  auto a = abrir();
  turno(a, "Moro em Recife e gosto de café");
  auto b = abrir();
  turno(b, "Outra conversa qualquer aqui");
  ASSERT_TRUE(teste::esperarAte([&] { return store->memoriaContador() == 2; }));
  EXPECT_TRUE(pedidosDe(Pedido::memorias).empty());
  turno(b, "Mais uma pergunta aqui");
  ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).totalMemorias == 2; }));
  EXPECT_EQ(pedidosDe(Pedido::memorias).size(), 1u);
  EXPECT_EQ(store->memoriaContador(), 0);
  const auto memorias = base::rodar(db->listMemorias(sincronizacaoDaConta(*estado).contaDasConversas()));
  ASSERT_EQ(memorias.size(), 2u);
}

} // namespace
