// Compaction of a long open conversation into one summary row.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/cerebro/cerebro.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/resumo_continuidade/resumo_continuidade.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/uso/apoio_uso.hpp"
#include "tests/comum/arquivos.hpp"
#include "textos/idioma.hpp"

namespace {

using namespace std::chrono_literals;
using teste::Pedido;
using zerezi::Message;

// The five lists of a summary answer, the objective alone filled.
std::string listasDoResumo(const std::string& objetivo) {
  return nlohmann::json{{"objetivo", {objetivo}},
                        {"feito", nlohmann::json::array()},
                        {"decisoes", nlohmann::json::array()},
                        {"pendencias", nlohmann::json::array()},
                        {"arquivos", nlohmann::json::array()}}
      .dump();
}

// The summary row a compaction stores for that answer.
std::string resumoFormatado(const std::string& objetivo) {
  return zerezi::ResumoContinuidade::formatar(listasDoResumo(objetivo), zerezi::Idioma::atual()).value_or("");
}

class Compactacao : public teste::UsoTeste {
protected:
  // The model's answer to a summary request, cut in two deltas.
  static fakes::RoteiroDaResposta resumoDe(const std::string& objetivo, bool fim = true) {
    const std::string texto = listasDoResumo(objetivo);
    return resposta({texto.substr(0, texto.size() / 2), texto.substr(texto.size() / 2)}, fim);
  }

  // `n` turns of `tamanho` characters each, alternating question and answer,
  // stored and loaded as the open conversation.
  zerezi::Conversation conversaLonga(int n, std::size_t tamanho = 3400) {
    auto c = abrir();
    for (int i = 0; i < n; ++i) {
      const std::string papel = i % 2 == 0 ? "user" : "assistant";
      std::string texto = "#" + std::to_string(i) + " ";
      texto += std::string(tamanho - texto.size(), i % 2 == 0 ? 'p' : 'r');
      ids.push_back(gravarMensagem(c, papel, texto, 100 + i * 10).id());
    }
    reabrirConversa(c);
    return c;
  }

  zerezi::ProviderProfile perfilComLimite(std::int64_t limite) {
    provedoresEMotores(*estado).providers[0].resumoLimite = limite;
    return provedoresEMotores(*estado).providers[0];
  }

  void compactar(const zerezi::Conversation& c, const zerezi::ProviderProfile& perfil) {
    base::rodar(usoDoContexto(*estado)._compactarSePreciso(c, perfil, "m1"));
  }

  std::vector<std::string> ids;
};

TEST_F(Compactacao, ALimitBelowTheLiveTextSummarisesAllButTheLastSix) {
  struct Caso {
    std::int64_t limite;
    bool compacta;
  };
  // Eight rows of 3,400 characters: 8,000 tokens.
  for (const Caso caso : {Caso{8000, false}, Caso{7999, true}}) {
    ids.clear();
    provedor.esquecerPedidos();
    respostas[Pedido::resumo] = resumoDe("Falamos de viagens.");
    auto c = conversaLonga(8);
    compactar(c, perfilComLimite(caso.limite));
    EXPECT_FALSE(usoDoContexto(*estado).compactando);
    const auto rows = linhas(c.id());
    if (!caso.compacta) {
      EXPECT_TRUE(pedidosDe(Pedido::resumo).empty()) << caso.limite;
      EXPECT_EQ(rows.size(), 8u);
      continue;
    }
    ASSERT_EQ(pedidosDe(Pedido::resumo).size(), 1u);
    const std::string pedido = pedidoDoUsuario(pedidosDe(Pedido::resumo)[0]);
    EXPECT_NE(pedido.find("#1 "), std::string::npos);
    EXPECT_EQ(pedido.find("#2 "), std::string::npos);

    ASSERT_EQ(rows.size(), 9u);
    // The summary sits right after the last summarised row.
    EXPECT_EQ(rows[2].role, "summary");
    EXPECT_EQ(rows[2].text(), resumoFormatado("Falamos de viagens."));
    EXPECT_EQ(rows[2].createdAt, 111);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].compacted, i < 2) << i;
    }
    // The open conversation shows the new rows.
    ASSERT_EQ(nucleo(*estado).messages.size(), 9u);
    EXPECT_TRUE(nucleo(*estado).messages[0].compacted);
    const auto u = usoDoContexto(*estado).usoContextoDetalhadoDe(nucleo(*estado).messages);
    EXPECT_EQ(u.nResumidas, 2);
    EXPECT_EQ(u.nMensagens, 6);
    EXPECT_EQ(u.resumo, zerezi::estimarTokens(resumoFormatado("Falamos de viagens.")));
  }
}

TEST_F(Compactacao, SevenLiveRowsOrSummariesOffNeverCompact) {
  auto c = conversaLonga(7, 40000);
  compactar(c, perfilComLimite(1));
  EXPECT_TRUE(pedidosDe(Pedido::resumo).empty());

  auto longa = conversaLonga(12);
  auto perfil = perfilComLimite(1);
  perfil.autoResumo = false;
  compactar(longa, perfil);
  perfil.autoResumo.reset();
  base::rodar(store->preferencias().gravar("auto_compact", false));
  compactar(longa, perfil);
  EXPECT_TRUE(pedidosDe(Pedido::resumo).empty());
  EXPECT_EQ(linhas(longa.id()).size(), 12u);
}

TEST_F(Compactacao, OnlyAnAutomaticCompactionIsAnnouncedWithTheRowsLeft) {
  std::vector<std::pair<std::string, std::int64_t>> ouvidos;
  auto& eventos = zerezi::EventosZerezi::instance();
  const auto ouvinte = eventos.ouvir([&](const zerezi::EventoZerezi& e) {
    if (e.tipo() == zerezi::TipoEventoZerezi::compactacao)
      ouvidos.emplace_back(e.conversaId(), e.dados().value("mensagens", std::int64_t{-1}));
  });
  respostas[Pedido::resumo] = resumoDe("Resumo pedido.");
  conversaLonga(9);
  ASSERT_TRUE(base::rodar(usoDoContexto(*estado).compactarAgora()));

  ids.clear();
  auto c = conversaLonga(8);
  compactar(c, perfilComLimite(1));
  ASSERT_EQ(linhas(c.id()).size(), 9u);
  ASSERT_TRUE(teste::esperarAte([&] { return !ouvidos.empty(); }));
  eventos.pararDeOuvir(ouvinte);
  EXPECT_EQ(ouvidos, (std::vector<std::pair<std::string, std::int64_t>>{{c.id(), 9}}));
}

TEST_F(Compactacao, NoCompactionWhenTheSummaryWouldNotGiveRoomBack) {
  // The answer reports 100,000 tokens of context while the rows hold 8,000.
  auto c = conversaLonga(8);
  nucleo(*estado).messages.back().registrarTokensContexto(100000);
  compactar(c, perfilComLimite(1));
  EXPECT_TRUE(pedidosDe(Pedido::resumo).empty());
  EXPECT_EQ(linhas(c.id()).size(), 8u);

  // With the report at 40,000 the rows are a fifth of it: worth it.
  nucleo(*estado).messages.back().registrarTokensContexto(40000);
  compactar(c, perfilComLimite(1));
  EXPECT_EQ(pedidosDe(Pedido::resumo).size(), 1u);
}

TEST_F(Compactacao, AnAccountSwitchDuringTheSummaryDropsIt) {
  auto c = conversaLonga(8);
  const auto antes = nucleo(*estado).messages;
  aoPedir[Pedido::resumo] = [&] { base::disparar(store->setContaLocal("outra-conta"), "troca de conta"); };
  respostas[Pedido::resumo] = resumoDe("Resumo que chegou tarde.");
  compactar(c, perfilComLimite(1));
  EXPECT_EQ(pedidosDe(Pedido::resumo).size(), 1u);
  EXPECT_FALSE(usoDoContexto(*estado).compactando);
  const auto rows = linhas(c.id());
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& m : rows) EXPECT_FALSE(m.compacted);
  EXPECT_EQ(nucleo(*estado).messages, antes);
}

TEST_F(Compactacao, AFailedOrEmptySummaryLeavesTheConversationAsItWas) {
  auto c = conversaLonga(8);
  // Prose where the five lists belong is no summary either.
  for (auto roteiro : {fakes::RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})"), resposta({"  "}),
                       resposta({"Falamos de viagens."})}) {
    respostas[Pedido::resumo] = roteiro;
    compactar(c, perfilComLimite(1));
    EXPECT_FALSE(usoDoContexto(*estado).compactando);
    EXPECT_EQ(linhas(c.id()).size(), 8u);
  }
  EXPECT_EQ(pedidosDe(Pedido::resumo).size(), 3u);
}

TEST_F(Compactacao, ATurnOfALongConversationSendsTheSummaryInsteadOfTheOldRows) {
  auto c = conversaLonga(8);
  perfilComLimite(1);
  respostas[Pedido::resumo] = resumoDe("Resumo das primeiras mensagens.");
  respostas[Pedido::turno] = resposta({"Certo."});
  base::rodar(motorDeTurnos(*estado).send("E agora?", {}));
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(c.id()) && pedidosDe(Pedido::turno).size() == 1; }));
  ASSERT_EQ(pedidosDe(Pedido::resumo).size(), 1u);
  const auto h = historico(pedidosDe(Pedido::turno)[0]);
  std::string tudo;
  for (const auto& [papel, texto] : h) tudo += texto + "\n";
  EXPECT_NE(tudo.find("Resumo das primeiras mensagens."), std::string::npos);
  EXPECT_EQ(tudo.find("#0 "), std::string::npos);
  EXPECT_NE(tudo.find("#7 "), std::string::npos);
  EXPECT_NE(tudo.find("E agora?"), std::string::npos);
}

TEST_F(Compactacao, ManualCompactionAnswersWhetherASummaryWasMade) {
  // Too short to summarise.
  auto curta = conversaLonga(4);
  EXPECT_FALSE(base::rodar(usoDoContexto(*estado).compactarAgora()));
  EXPECT_TRUE(pedidosDe(Pedido::resumo).empty());

  respostas[Pedido::resumo] = resumoDe("Resumo pedido.");
  auto c = conversaLonga(9);
  EXPECT_TRUE(base::rodar(usoDoContexto(*estado).compactarAgora()));
  EXPECT_FALSE(usoDoContexto(*estado).compactando);
  EXPECT_EQ(linhas(c.id()).size(), 10u);
  EXPECT_EQ(nucleo(*estado).messages.size(), 10u);
  (void)curta;
}

TEST_F(Compactacao, ManualCompactionWhileAnAnswerStreamsAsksNothing) {
  auto c = conversaLonga(9);
  respostas[Pedido::turno] = resposta({"Escrevendo"}, false);
  base::rodar(motorDeTurnos(*estado).send("Mais uma", {}, {.aguardarConclusao = false}));
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).streaming(); }));
  EXPECT_FALSE(base::rodar(usoDoContexto(*estado).compactarAgora()));
  EXPECT_TRUE(pedidosDe(Pedido::resumo).empty());
  motorDeTurnos(*estado).stopEm(c.id());
}

TEST_F(Compactacao, ASummaryEndedAnyWayLeavesRoomForTheNext) {
  auto c = conversaLonga(9);
  int avisos = 0;
  const auto ouvinte = nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  // The summary's answer never ends: the page that asked for it closes first.
  respostas[Pedido::resumo] = resumoDe("Resumo que nunca termina", false);
  auto escopo = std::make_unique<base::EscopoDeTarefas>();
  escopo->disparar(usoDoContexto(*estado).compactarAgora(), "resumo da página");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe(Pedido::resumo).size() == 1; }));
  ASSERT_TRUE(usoDoContexto(*estado).compactando);
  const int antes = avisos;
  escopo.reset();
  EXPECT_FALSE(usoDoContexto(*estado).compactando);
  EXPECT_GT(avisos, antes) << "the meter is told the summary stopped";

  // A failed summary clears it too, and the next one runs to its end.
  respostas[Pedido::resumo] = fakes::RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})");
  EXPECT_FALSE(base::rodar(usoDoContexto(*estado).compactarAgora()));
  EXPECT_FALSE(usoDoContexto(*estado).compactando);
  respostas[Pedido::resumo] = resumoDe("Resumo pedido.");
  EXPECT_TRUE(base::rodar(usoDoContexto(*estado).compactarAgora()));
  EXPECT_FALSE(usoDoContexto(*estado).compactando);
  EXPECT_EQ(linhas(c.id()).size(), 10u);
  nucleo(*estado).removerOuvinte(ouvinte);
}

// The summary of a conversation on a registered project is the project's
// continuity summary too, in the day's journal of its own folder.
TEST_F(Compactacao, TheSummaryOfAProjectConversationReachesTheProjectJournal) {
  const std::string pasta = raiz_ + "/projeto";
  std::filesystem::create_directories(pasta);
  base::rodar(store->setContaLocal("pessoa@exemplo.com"));
  zerezi::Projetos::instance().usar(*store);
  zerezi::Projeto projeto;
  projeto.nome = "projeto";
  projeto.caminho = pasta;
  base::rodar(zerezi::Projetos::instance().abrir(projeto));
  zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
    co_return true;
  };
  auto c = conversaLonga(9);
  c.projeto = "projeto";
  c.conta = "pessoa@exemplo.com";
  base::rodar(db->upsertConversation(c));
  reabrirConversa(c);
  respostas[Pedido::resumo] = resumoDe("Fechar o relatório do projeto.");
  EXPECT_TRUE(base::rodar(usoDoContexto(*estado).compactarAgora()));
  const std::string diario = pasta + "/.zerezi/historico/" + zerezi::dataLocalDaMemoria(zerezi::agoraDaMemoria()) + ".md";
  EXPECT_TRUE(teste::esperarAte([&] { return std::filesystem::exists(diario); }));
  const std::string texto = std::filesystem::exists(diario) ? teste::lerArquivo(diario) : std::string();
  EXPECT_NE(texto.find("<!-- zerezi:resumo:"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Fechar o relatório do projeto."), std::string::npos) << texto;
  zerezi::Permissoes::instance().aoPerguntar = {};
}

} // namespace
