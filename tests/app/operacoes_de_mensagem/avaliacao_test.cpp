// Rating an answer.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "base/fluxo.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/dados_da_conta/apoio.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

using zerezi::ContentPart;
using zerezi::Message;

class Avaliar : public teste::OperacoesTeste {
protected:
  int partesDeAvaliacao(const Message& m) {
    int n = 0;
    for (const auto& p : m.parts) n += p.type() == "response_feedback";
    return n;
  }
};

TEST_F(Avaliar, TheRatingAndItsNormalisedReasonReplaceTheEarlierOne) {
  auto c = conversaCom({{"q1", "user", "Oi"}, {"a1", "assistant", "Olá"}});
  // As the last sync left it.
  Message sincronizada = linhas(c.id())[1];
  sincronizada.syncState = "synced";
  base::rodar(db->upsertMessage(sincronizada));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  struct Passo {
    std::string avaliacao, motivo;
    std::string guardada, motivoGuardado;
  };
  const std::vector<Passo> passos = {
      {"down", "Looped ", "down", "looped"},
      {"down", "slow", "down", ""},
      {"up", "looped", "up", ""},
      {"down", " TOOL_FAILED", "down", "tool_failed"},
  };
  std::int64_t antes = linhas(c.id())[1].updatedAt;
  for (const auto& p : passos) {
    const std::string rotulo = p.avaliacao + "/" + p.motivo;
    EXPECT_TRUE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(carregada("a1"), p.avaliacao, p.motivo)))
        << rotulo;
    const Message guardada = linhas(c.id())[1];
    EXPECT_EQ(guardada.avaliacaoResposta(), p.guardada) << rotulo;
    EXPECT_EQ(guardada.motivoAvaliacaoResposta(), p.motivoGuardado) << rotulo;
    EXPECT_EQ(partesDeAvaliacao(guardada), 1) << rotulo;
    EXPECT_EQ(guardada.text(), "Olá") << rotulo;
    EXPECT_EQ(carregada("a1").avaliacaoResposta(), p.guardada) << rotulo;
    // A rating used to leave the message looking unchanged since the last sync.
    EXPECT_EQ(guardada.syncState, "local") << rotulo;
    EXPECT_GE(guardada.updatedAt, antes) << rotulo;
    antes = guardada.updatedAt;
  }
  EXPECT_GT(antes, 1100);
}

TEST_F(Avaliar, OnlyAFinishedAnswerWithUpOrDownIsRated) {
  auto c = conversaCom({{"q1", "user", "Oi"}, {"a1", "assistant", "Olá"}});
  Message escrevendo("a2", c.id(), "assistant", {ContentPart::text("Ainda")}, 5000, 5000);
  escrevendo.status = "streaming";
  EXPECT_FALSE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(carregada("q1"), "up", "")));
  EXPECT_FALSE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(carregada("a1"), "meh", "")));
  EXPECT_FALSE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(carregada("a1"), "", "")));
  EXPECT_FALSE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(escrevendo, "down", "looped")));
  for (const auto& m : linhas(c.id())) {
    EXPECT_EQ(partesDeAvaliacao(m), 0) << m.id();
    EXPECT_EQ(m.syncState, "local");
    EXPECT_EQ(m.updatedAt, m.createdAt) << m.id();
  }
}

// A negative rating of a mission's answer becomes a regression scenario; a
// scenario that cannot be saved does not undo the rating.
TEST_F(Avaliar, AMissionsRatedAnswerBecomesAScenarioAndAFailedSaveKeepsTheRating) {
  auto& missoes = zerezi::MissoesLongas::instance();
  const std::string pastaDasMissoes = raiz_ + "/missoes";
  missoes.definirPastaParaTestes(pastaDasMissoes);
  auto c = conversaCom({{"q1", "user", "Oi"}, {"resposta-da-missao", "assistant", "Resposta avaliada"}});
  const nlohmann::ordered_json arquivo = {
      {"versao", 2},
      {"missoes", {{{"id", "ml-1-" + c.id()}, {"conversa_id", c.id()}, {"estado", "ativa"}, {"ciclo", 2}}}}};
  teste::escreverArquivo(missoes.caminhoDoArquivo(), arquivo.dump());
  base::rodar(missoes.carregar());

  ASSERT_EQ(missoes.tudo().size(), 1u);
  ASSERT_TRUE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(carregada("resposta-da-missao"), "down", " Looped")));
  ASSERT_EQ(missoes.aguardandoRevisao().size(), 1u);
  EXPECT_EQ(missoes.aguardandoRevisao()[0].motivo, "looped") << "the normalised reason";
  EXPECT_EQ(missoes.aguardandoRevisao()[0].ciclo, 2);
  ASSERT_TRUE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(carregada("resposta-da-missao"), "up", "")));
  EXPECT_EQ(missoes.regressoes()[0].estado, zerezi::EstadoRevisaoRegressao::retirada);
  base::rodar(missoes.salvamentoPendente());
  const std::string gravado = teste::lerArquivo(missoes.caminhoDoArquivo());
  EXPECT_EQ(gravado.find("resposta-da-missao"), std::string::npos);
  EXPECT_EQ(gravado.find("Resposta avaliada"), std::string::npos);

  // The file's place taken by a folder: the save fails, the rating holds.
  std::filesystem::remove(missoes.caminhoDoArquivo());
  std::filesystem::create_directory(missoes.caminhoDoArquivo());
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(carregada("resposta-da-missao"), "down", "unclear")));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[avaliacao-resposta] regressao local nao persistiu: "), std::string::npos) << log;
  EXPECT_EQ(linhas(c.id())[1].avaliacaoResposta(), "down");
  EXPECT_EQ(missoes.aguardandoRevisao()[0].motivo, "unclear") << "kept in memory for the next write";
  // The next tests find the registry empty.
  base::rodar(missoes.salvamentoPendente());
  std::filesystem::remove_all(missoes.caminhoDoArquivo());
  base::rodar(missoes.carregar());
  missoes.definirPastaParaTestes({});
}

class AvaliarNaConta : public teste::ComConta {};

TEST_F(AvaliarNaConta, EachRatingSendsOneEventNamingTheOneBefore) {
  base::rodar(store->setCompartilharAvaliacoes(true));
  servico.responder("POST", "/zu/telemetry/coding", responde(200, nlohmann::json::object()));
  auto c = gravarConversa("Conversa", 1000);
  Message a("a1", c.id(), "assistant", {ContentPart::text("Olá")}, 100, 100);
  a.model = "m1";
  base::rodar(db->upsertMessage(a));

  ASSERT_TRUE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(a, "down", "Unclear")));
  const Message avaliada = *base::rodar(db->listMessages(c.id())).begin();
  ASSERT_TRUE(base::rodar(operacoesDeMensagem(*estado).avaliarResposta(avaliada, "up", "")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosA("POST", "/zu/telemetry/coding").size() == 2; }));

  // The two events are sent apart and may arrive in either order.
  auto primeiro = nlohmann::json::parse(pedidosA("POST", "/zu/telemetry/coding")[0].corpo);
  auto segundo = nlohmann::json::parse(pedidosA("POST", "/zu/telemetry/coding")[1].corpo);
  if (primeiro.value("rating", "") == "up") std::swap(primeiro, segundo);
  EXPECT_EQ(primeiro["rating"], "down");
  EXPECT_EQ(primeiro["reason"], "unclear");
  EXPECT_FALSE(primeiro.contains("previous_rating"));
  EXPECT_EQ(segundo["rating"], "up");
  EXPECT_FALSE(segundo.contains("reason"));
  EXPECT_EQ(segundo["previous_rating"], "down");
  EXPECT_EQ(segundo["previous_reason"], "unclear");
}

} // namespace
