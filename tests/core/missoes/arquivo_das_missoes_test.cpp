// The missions file: what it keeps, what a damaged one costs, and the
// regression scenarios and diagnostics summary that must never name a
// conversation, a message or what was said in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "tests/comum/arquivos.hpp"

using nlohmann::ordered_json;
using zerezi::CenarioRegressaoMissao;
using zerezi::EstadoMissaoLonga;
using zerezi::EstadoRevisaoRegressao;
using zerezi::MissaoLonga;
using zerezi::MissoesLongas;
namespace fs = std::filesystem;

namespace {

struct ArquivoDasMissoes : ::testing::Test {
  MissoesLongas& r = MissoesLongas::instance();
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "arquivo-missoes-XXXXXX").string();
    pasta = g_mkdtemp(modelo.data());
    r.definirPastaParaTestes(pasta);
    arquivo = r.caminhoDoArquivo();
  }
  void TearDown() override {
    base::rodar(r.salvamentoPendente());
    r.definirPastaParaTestes({});
    fs::remove_all(pasta);
  }
  // Loads `texto` as the file found at start; gives what the load logged.
  std::string carregar(const std::string& texto) {
    teste::escreverArquivo(arquivo, texto);
    ::testing::internal::CaptureStderr();
    base::rodar(r.carregar());
    return ::testing::internal::GetCapturedStderr();
  }
  std::string bytes() {
    base::rodar(r.salvamentoPendente());
    return teste::lerArquivo(arquivo);
  }
  std::vector<std::string> copias() {
    std::vector<std::string> feitas;
    for (const auto& e : fs::directory_iterator(fs::path(arquivo).parent_path()))
      if (e.path().filename().string().rfind("missions.json.corrupt-", 0) == 0) feitas.push_back(e.path().string());
    return feitas;
  }
  static ordered_json missao(const std::string& conversa, const std::string& estado = "ativa", std::int64_t em = 1000) {
    return {{"id", "ml-1-" + conversa}, {"conversa_id", conversa}, {"pedido", "Pedido secreto de " + conversa},
            {"iniciada_em", 500},       {"atualizada_em", em},     {"estado", estado},
            {"ciclo", 3},               {"ultima_mensagem_id", "msg-da-" + conversa}};
  }
  static std::string arquivoCom(const ordered_json& missoes, const ordered_json& regressoes = ordered_json::array()) {
    return ordered_json{{"versao", 2}, {"missoes", missoes}, {"regressoes", regressoes}}.dump();
  }
  std::string pasta;
  std::string arquivo;
};

} // namespace

TEST_F(ArquivoDasMissoes, ARoundTripKeepsEveryFieldInOrderAndWhatANewerBuildStored) {
  ordered_json m = missao("c1");
  m["plano"] = {"Compilar", "  ", "Testar"};
  m["ultimo_checkpoint"] = "ck-1";
  m["marcos"] = ordered_json::array({{{"quando", 10}, {"ciclo", 1}, {"checkpoint", true}},
                                     {{"quando", -1}, {"ciclo", 2}},
                                     {{"quando", 20}, {"ciclo", "3"}},
                                     {{"quando", 30}, {"ciclo", 3}, {"checkpoint", "sim"}}});
  m["falhas"] = ordered_json::array({{{"em", 7}, {"motivo", "sem rede"}, {"tipo", "rede"}, {"acao", "aguardarRede"}},
                                     {{"em", 8}, {"tipo", "outra"}}, "não é objeto"});
  m["tarefas"] = ordered_json::array({{{"id", "t1"}, {"iniciada_em", 5}, {"terminou_em", 6}, {"ok", true},
                                       {"resumo", "feito"}},
                                      {{"id", ""}, {"iniciada_em", 5}}});
  m["assinatura_progresso"] = "abc";
  m["repeticoes_sem_progresso"] = 2;
  m["de_uma_versao_nova"] = {{"x", 1}};
  const ordered_json cenario = {{"id", "reg-1-1"}, {"origem_hash", "h"}, {"motivo", "looped"}, {"ciclo", 2},
                                {"codigos_falha", {"b", "a", "b", " "}}, {"estado", "aprovada"}};
  carregar(arquivoCom(ordered_json::array({m}), ordered_json::array({cenario})));

  const MissaoLonga lida = *r.daConversa("c1");
  EXPECT_EQ(lida.plano, (std::vector<std::string>{"Compilar", "Testar"}));
  ASSERT_EQ(lida.marcos.size(), 2u) << "only integer times in range and whole cycles";
  EXPECT_TRUE(lida.marcos[0].checkpoint);
  EXPECT_FALSE(lida.marcos[1].checkpoint) << "only the boolean true";
  ASSERT_EQ(lida.falhas.size(), 2u);
  EXPECT_EQ(lida.falhas[0].tipo, zerezi::TipoFalhaOperacional::rede);
  EXPECT_EQ(lida.falhas[0].codigo, "falha_nao_classificada");
  EXPECT_EQ(lida.falhas[1].tipo, zerezi::TipoFalhaOperacional::desconhecida);
  EXPECT_EQ(lida.falhas[1].acao, zerezi::AcaoRecuperacaoOperacional::encerrarFalha);
  ASSERT_EQ(lida.tarefas.size(), 1u) << "a task without an id is dropped";
  EXPECT_EQ(lida.tarefas[0].ok, true);
  ASSERT_EQ(r.regressoes().size(), 1u);
  EXPECT_EQ(r.regressoes()[0].codigosFalha, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.regressoes()[0].estado, EstadoRevisaoRegressao::aprovada);

  ASSERT_TRUE(base::rodar(r.pausar("c1", "Pausa")));
  const ordered_json j = ordered_json::parse(bytes());
  std::vector<std::string> chaves;
  for (const auto& [k, v] : j.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"versao", "missoes", "regressoes"}));
  const ordered_json& escrita = j["missoes"][0];
  chaves.clear();
  for (const auto& [k, v] : escrita.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"id", "conversa_id", "pedido", "provedor_id", "modelo", "iniciada_em",
                                              "atualizada_em", "estado", "ciclo", "plano", "ultima_mensagem_id",
                                              "ultimo_checkpoint", "proximo_passo", "executor", "projeto_id",
                                              "executor_id", "custo_centavos", "assinatura_progresso",
                                              "repeticoes_sem_progresso", "falhas", "tarefas", "marcos",
                                              "de_uma_versao_nova"}))
      << "a budget never set stays absent";
  EXPECT_EQ(escrita["de_uma_versao_nova"], (ordered_json{{"x", 1}}));
  EXPECT_EQ(escrita["marcos"].size(), 2u) << "reading and pausing reach no new cycle nor checkpoint";
  EXPECT_EQ(escrita["tarefas"][0], (ordered_json{{"id", "t1"}, {"iniciada_em", 5}, {"terminou_em", 6}, {"ok", true},
                                                 {"resumo", "feito"}}));
  EXPECT_EQ(escrita["falhas"][0], (ordered_json{{"em", 7}, {"motivo", "sem rede"}, {"codigo", "falha_nao_classificada"},
                                                {"tipo", "rede"}, {"acao", "aguardarRede"}}));
  EXPECT_EQ(j["regressoes"][0]["estado"], "aprovada") << "the scenarios are written back too";
  EXPECT_EQ(j["regressoes"][0].size(), 13u);

  // And it reads back as it was written.
  base::rodar(r.carregar());
  EXPECT_EQ(r.daConversa("c1")->toJson(), escrita);
}

TEST_F(ArquivoDasMissoes, ADamagedFileCostsOnlyItsUnreadableRecords) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::vector<std::string> mantidas;
    std::size_t cenarios;
  };
  ordered_json ruim = missao("c2");
  ruim["iniciada_em"] = "segredo-no-campo";
  ordered_json planoRuim = missao("c4");
  planoRuim["plano"] = "segredo-no-campo";
  const ordered_json cenarioRuim = {{"id", "reg-9"}, {"origem_hash", "h"}, {"ciclo", "segredo-no-campo"}};
  const ordered_json cenarioBom = {{"id", "reg-1"}, {"origem_hash", "h2"}};
  const Caso casos[] = {
      {"not JSON", "{\"missoes\": [segredo-no-campo", {}, 0},
      {"not an object", "[\"segredo-no-campo\"]", {}, 0},
      {"a bad mission among good ones",
       arquivoCom(ordered_json::array({missao("c1"), ruim, missao("c3"), planoRuim}),
                  ordered_json::array({cenarioRuim, cenarioBom})),
       {"c1", "c3"}, 1},
      {"a scenario list that is not one",
       ordered_json{{"missoes", ordered_json::array({missao("c1")})}, {"regressoes", "segredo-no-campo"}}.dump(),
       {"c1"}, 0},
  };
  for (const auto& caso : casos) {
    for (const auto& c : copias()) fs::remove(c);
    const std::string log = carregar(caso.texto);
    std::vector<std::string> lidas;
    for (const auto& m : r.tudo()) lidas.push_back(m.conversaId);
    std::sort(lidas.begin(), lidas.end());
    EXPECT_EQ(lidas, caso.mantidas) << caso.nome;
    EXPECT_EQ(r.regressoes().size(), caso.cenarios) << caso.nome;
    // The copy keeps every record, the bad ones included.
    const auto feitas = copias();
    ASSERT_EQ(feitas.size(), 1u) << caso.nome;
    EXPECT_EQ(teste::lerArquivo(feitas[0]), caso.texto) << caso.nome;
    // (g_printerr writes in the locale's charset: the test looks at the ASCII.)
    EXPECT_NE(log.find(feitas[0] + ")\n"), std::string::npos) << caso.nome << ": " << log;
    EXPECT_EQ(log.find("segredo"), std::string::npos) << caso.nome << ": the log names places, not content: " << log;

    // The next write keeps what was read, and makes no second copy.
    ASSERT_TRUE(base::rodar(r.iniciarCiclo(9000, "nova", "", "", "m", "Faça", {}, {}, "", "p"))) << caso.nome;
    const ordered_json depois = ordered_json::parse(bytes());
    EXPECT_EQ(depois["missoes"].size(), caso.mantidas.size() + 1) << caso.nome;
    EXPECT_EQ(copias().size(), 1u) << caso.nome;
  }
  // Which records were left out is named by position.
  const std::string log = carregar(arquivoCom(ordered_json::array({missao("c1"), ruim})));
  EXPECT_NE(log.find("missoes[1] (iniciada_em n"), std::string::npos) << log;
  EXPECT_EQ(log.find("missoes[0]"), std::string::npos) << log;
}

TEST_F(ArquivoDasMissoes, MilestonesFollowNewCyclesAndCheckpointsAndKeepTheNewest) {
  carregar(arquivoCom(ordered_json::array({missao("c1")})));
  MissaoLonga m = *r.daConversa("c1");
  m._registrarMarco();
  EXPECT_TRUE(m.marcos.empty()) << "a mission read adds no milestone";
  for (int i = 0; i < 361; ++i) {
    ++m.ciclo;
    m.atualizadaEm = 2000 + i;
    m._registrarMarco();
  }
  ASSERT_EQ(m.marcos.size(), MissaoLonga::kMaximoDeMarcos);
  EXPECT_EQ(m.marcos.front().ciclo, 5) << "the oldest is dropped";
  EXPECT_EQ(m.marcos.back().quando, 2360);
  m.ultimoCheckpoint = "ck-2";
  m._registrarMarco();
  EXPECT_TRUE(m.marcos.back().checkpoint) << "same cycle, new checkpoint";
  const auto n = m.marcos.size();
  m._registrarMarco();
  EXPECT_EQ(m.marcos.size(), n);
}

TEST(MissaoLonga, DurationAndSafeCloseFollowTheState) {
  struct Caso {
    EstadoMissaoLonga estado;
    bool tarefaPendente;
    std::int64_t duracao;
    bool seguro;
  };
  // Started at 1,000, last changed at 4,000, now is 10,000.
  const Caso casos[] = {
      {EstadoMissaoLonga::ativa, false, 9000, false},
      {EstadoMissaoLonga::ativa, true, 9000, true},
      {EstadoMissaoLonga::aguardandoRede, false, 9000, true},
      {EstadoMissaoLonga::aguardandoContinuacao, false, 3000, true},
      {EstadoMissaoLonga::concluida, false, 3000, true},
  };
  for (const auto& c : casos) {
    MissaoLonga m;
    m.iniciadaEm = 1000;
    m.atualizadaEm = 4000;
    m.estado = c.estado;
    if (c.tarefaPendente) m.tarefas.push_back({.id = "t", .iniciadaEm = 1});
    EXPECT_EQ(m.duracao(10'000), c.duracao) << zerezi::nomeDoEstadoDaMissao(c.estado);
    EXPECT_EQ(m.podeFecharComSeguranca(), c.seguro) << zerezi::nomeDoEstadoDaMissao(c.estado);
  }
  MissaoLonga antiga;
  antiga.estado = EstadoMissaoLonga::concluida;
  antiga.iniciadaEm = INT64_MIN;
  antiga.atualizadaEm = INT64_MAX;
  EXPECT_EQ(antiga.duracao(), std::int64_t{1} << 62) << "clamped, not overflowed";
  antiga.iniciadaEm = 5;
  antiga.atualizadaEm = 1;
  EXPECT_EQ(antiga.duracao(), 0);
}

TEST_F(ArquivoDasMissoes, EachReasonMakesItsScenarioAndOtherRatingsWithdrawIt) {
  ordered_json m = missao("c1");
  m["ultimo_checkpoint"] = "ck";
  m["falhas"] = ordered_json::array({{{"codigo", "rede_caiu"}}, {{"codigo", "disco"}}, {{"codigo", "rede_caiu"}}});
  m["tarefas"] = ordered_json::array({{{"id", "t1"}}, {{"id", "t2"}, {"terminou_em", 3}}});
  carregar(arquivoCom(ordered_json::array({m})));
  const std::pair<const char*, const char*> motivos[] = {
      {"looped", "Bloquear nova continuacao quando o checkpoint e as evidencias nao avancarem."},
      {"tool_failed", "Manter a missao bloqueada ate uma falha de ferramenta ter recuperacao comprovada."},
      {"ignored_request", "Exigir que a conclusao cubra os criterios persistidos da missao."},
      {"incorrect", "Exigir persistencia e verificacao posteriores a ultima alteracao."},
      {"unclear", "Exibir estado, checkpoint e proxima acao sem depender do texto do modelo."},
  };
  std::int64_t agora = 10'000;
  for (const auto& [motivo, frase] : motivos) {
    const std::string msg = std::string("resposta-") + motivo;
    base::rodar(r.registrarFeedbackParaRegressao(++agora, "down", "c1", "weird", msg, motivo));
    const CenarioRegressaoMissao c = r.regressoes().front();
    EXPECT_EQ(c.motivo, motivo);
    EXPECT_EQ(c.cenario, frase);
    EXPECT_EQ(c.estadoResposta, "unknown");
    EXPECT_EQ(c.estadoMissao, "ativa");
    EXPECT_EQ(c.ciclo, 3);
    EXPECT_TRUE(c.temCheckpoint);
    EXPECT_EQ(c.codigosFalha, (std::vector<std::string>{"disco", "rede_caiu"}));
    EXPECT_EQ(c.tarefasDuraveis, 2);
    EXPECT_EQ(c.estado, EstadoRevisaoRegressao::aguardando);
  }
  ASSERT_EQ(r.aguardandoRevisao().size(), 5u);
  EXPECT_EQ(r.regressoes().back().id, "reg-10001-1");
  EXPECT_EQ(r.regressoes().front().id, "reg-10005-5");

  // Nothing for another reason, nor for a conversation without a mission.
  base::rodar(r.registrarFeedbackParaRegressao(++agora, "down", "c1", "completed", "outra", "slow"));
  base::rodar(r.registrarFeedbackParaRegressao(++agora, "down", "c9", "completed", "outra", "looped"));
  base::rodar(r.registrarFeedbackParaRegressao(++agora, "down", "c1", "completed", "resposta-looped", "slow"));
  EXPECT_EQ(r.regressoes().size(), 5u);
  EXPECT_EQ(r.regressoes().back().motivo, "looped") << "a reason outside the five withdraws nothing";

  // The same answer again: one scenario, its first id and birth, the new reason.
  base::rodar(r.registrarFeedbackParaRegressao(20'000, "down", "c1", "failed", "resposta-looped", "unclear"));
  ASSERT_EQ(r.regressoes().size(), 5u);
  CenarioRegressaoMissao c = r.regressoes().front();
  EXPECT_EQ(c.id, "reg-10001-1");
  EXPECT_EQ(c.criadoEm, 10'001);
  EXPECT_EQ(c.motivo, "unclear");
  EXPECT_EQ(c.estadoResposta, "failed");

  base::rodar(r.registrarFeedbackParaRegressao(21'000, "up", "c1", "completed", "resposta-looped", ""));
  EXPECT_EQ(r.regressoes().front().estado, EstadoRevisaoRegressao::retirada);
  base::rodar(r.registrarFeedbackParaRegressao(22'000, "up", "c1", "completed", "resposta-looped", ""));
  EXPECT_EQ(r.regressoes().front().atualizadoEm, 21'000) << "withdrawing twice changes nothing";
  EXPECT_FALSE(base::rodar(r.revisarRegressao(23'000, true, "reg-10001-1"))) << "a withdrawn scenario is not reviewed";
  EXPECT_EQ(r.aguardandoRevisao().size(), 4u);

  // Review, and a new negative rating after it.
  EXPECT_TRUE(base::rodar(r.revisarRegressao(24'000, true, "reg-10002-2")));
  EXPECT_TRUE(base::rodar(r.revisarRegressao(25'000, false, "reg-10003-3")));
  EXPECT_FALSE(base::rodar(r.revisarRegressao(26'000, false, "reg-10003-3")));
  EXPECT_FALSE(base::rodar(r.revisarRegressao(26'000, true, "reg-nenhum")));
  base::rodar(r.salvamentoPendente());
  base::rodar(r.carregar());
  auto porId = [&](const std::string& id) {
    for (const auto& c : r.regressoes())
      if (c.id == id) return c;
    return CenarioRegressaoMissao{};
  };
  EXPECT_EQ(porId("reg-10002-2").estado, EstadoRevisaoRegressao::aprovada) << "as read back from the file";
  EXPECT_EQ(porId("reg-10003-3").estado, EstadoRevisaoRegressao::descartada);
  base::rodar(r.registrarFeedbackParaRegressao(27'000, "down", "c1", "completed", "resposta-tool_failed", "looped"));
  EXPECT_EQ(porId("reg-10002-2").estado, EstadoRevisaoRegressao::aguardando);
  EXPECT_EQ(porId("reg-10002-2").motivo, "looped");
}

TEST_F(ArquivoDasMissoes, TheScenariosAndTheSummaryNameNoConversationMessageOrText) {
  ordered_json missoes = ordered_json::array();
  for (int i = 0; i < 45; ++i) {
    ordered_json m = missao("conversa-" + std::to_string(i), i % 2 ? "ativa" : "concluida", 1000 * (i + 1));
    m["iniciada_em"] = 0;
    m["proximo_passo"] = "Passo secreto";
    m["executor_id"] = "executor-secreto";
    m["projeto_id"] = "projeto-secreto";
    missoes.push_back(m);
  }
  carregar(arquivoCom(missoes));
  base::rodar(r.registrarFeedbackParaRegressao(5000, "down", "conversa-7", "completed", "mensagem-avaliada", "looped"));
  const ordered_json j = ordered_json::parse(bytes());
  const std::string cenarios = j["regressoes"].dump();
  const std::string resumo = r.resumoSanitizado().dump();
  for (const std::string proibido : {"conversa-7", "mensagem-avaliada", "ml-1-", "msg-da-", "Pedido secreto"}) {
    EXPECT_EQ(cenarios.find(proibido), std::string::npos) << proibido;
    EXPECT_EQ(resumo.find(proibido), std::string::npos) << proibido;
  }
  for (const std::string proibido : {"Passo secreto", "executor-secreto", "projeto-secreto", "conversa-"})
    EXPECT_EQ(resumo.find(proibido), std::string::npos) << proibido;
  EXPECT_EQ(teste::lerArquivo(arquivo).find("mensagem-avaliada"), std::string::npos)
      << "the rated message is named only by its hash";

  const ordered_json s = r.resumoSanitizado();
  EXPECT_EQ(s["total"], 45);
  EXPECT_EQ(s["em_andamento"], 22);
  EXPECT_EQ(s["regressoes_aguardando_revisao"], 1);
  ASSERT_EQ(s["missoes"].size(), 30u);
  EXPECT_EQ(s["missoes"][0]["estado"], "concluida") << "newest first";
  EXPECT_EQ(s["missoes"][0]["duracao_segundos"], 45);
  EXPECT_EQ(s["missoes"][1]["estado"], "ativa");
  EXPECT_GT(s["missoes"][29]["duracao_segundos"].get<std::int64_t>(), 1000000) << "a running mission counts to now";
  std::vector<std::string> chaves;
  for (const auto& [k, v] : s["missoes"][0].items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"estado", "ciclo", "duracao_segundos", "provedor", "modelo",
                                              "custo_centavos", "tarefas_rodando", "falhas", "tem_checkpoint",
                                              "seguro_fechar"}));

  // A scenario without an id or an origin is dropped on load.
  carregar(arquivoCom(ordered_json::array(), ordered_json::array({{{"id", " "}, {"origem_hash", "h"}},
                                                                   {{"id", "reg-1"}, {"origem_hash", ""}},
                                                                   {{"id", "reg-2"}, {"origem_hash", "h"}}})));
  ASSERT_EQ(r.regressoes().size(), 1u);
  EXPECT_EQ(r.regressoes()[0].id, "reg-2");
}

// Writes reuse the text of a mission that did not change: every change, to
// any mission, by any way, must still reach the next write.
TEST_F(ArquivoDasMissoes, EachWriteCarriesEveryChangeSinceTheLastOne) {
  carregar(arquivoCom(ordered_json::array({missao("c1"), missao("c2"), missao("c3")})));
  auto estadoNoArquivo = [&](const std::string& conversa) {
    const ordered_json j = ordered_json::parse(bytes());
    for (const auto& m : j["missoes"])
      if (m["conversa_id"] == conversa) return m["estado"].get<std::string>() + "/" + m["proximo_passo"].get<std::string>();
    return std::string("(ausente)");
  };
  ASSERT_TRUE(base::rodar(r.pausar("c1", "um")));
  EXPECT_EQ(estadoNoArquivo("c1"), "pausada/um");
  EXPECT_EQ(estadoNoArquivo("c2"), "ativa/");
  ASSERT_TRUE(base::rodar(r.pausar("c2", "dois")));
  EXPECT_EQ(estadoNoArquivo("c1"), "pausada/um");
  EXPECT_EQ(estadoNoArquivo("c2"), "pausada/dois");
  base::rodar(r.parar("c1", "tres"));
  EXPECT_EQ(estadoNoArquivo("c1"), "parada/tres");
  // The same conversation read anew from another file is written as read.
  carregar(arquivoCom(ordered_json::array({missao("c1", "aguardandoRede")})));
  ASSERT_TRUE(base::rodar(r.pausar("c1", "um")));
  EXPECT_EQ(estadoNoArquivo("c1"), "pausada/um");
  EXPECT_EQ(estadoNoArquivo("c2"), "(ausente)");
  const ordered_json j = ordered_json::parse(bytes());
  EXPECT_EQ(j["missoes"][0], r.daConversa("c1")->toJson());
}
