// The local record of how coding tasks ended, and the offline check of the
// coding safeguards.
#include <gtest/gtest.h>

#include <filesystem>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/governanca/conclusao/avaliador_coding.hpp"
#include "core/governanca/conclusao/metricas_coding.hpp"
#include "data/preferencias/store.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::DadosDaMetricaCoding;
using zerezi::MetricasCoding;

class MetricasCodingTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("zerezi-metricas-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    base::rodar(store.init((pasta / "configuracoes.json").string()));
  }
  void TearDown() override {
    base::rodar(store.persistido());
    fs::remove_all(pasta);
  }
  void registrar(DadosDaMetricaCoding d) { base::rodar(metricas.registrar(std::move(d))); }
  nlohmann::ordered_json guardados() const { return nlohmann::ordered_json::parse(store.eventosMetricasCoding().value_or("null")); }

  fs::path pasta;
  zerezi::Store store;
  MetricasCoding metricas{store};
};

TEST_F(MetricasCodingTest, UmEventoGuardaDataResultadoEContagensLimitadas) {
  registrar({.status = "streaming",
             .duracaoMs = 2LL * 86400000,
             .falhas = -3,
             .fallbacks = 5000,
             .ferramentas = 12,
             .rodadas = 4,
             .testes = 2,
             .tokens = 5000000000LL,
             .custoCentavos = std::nullopt});
  const auto e = guardados().at(0);
  std::vector<std::string> chaves;
  for (const auto& [k, v] : e.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"dia", "status", "ferramentas", "testes", "falhas", "fallbacks",
                                              "duracao_ms", "rodadas", "tokens"}))
      << "no cost key without a cost";
  EXPECT_EQ(e["dia"], MetricasCoding::hoje());
  EXPECT_TRUE(g_regex_match_simple("^\\d{4}-\\d{2}-\\d{2}$", e["dia"].get<std::string>().c_str(), {}, {}));
  EXPECT_EQ(e["status"], "failed") << "a status outside the four is stored as failed";
  EXPECT_EQ(e["duracao_ms"], 86400000) << "two days clamp to one";
  EXPECT_EQ(e["falhas"], 0);
  EXPECT_EQ(e["fallbacks"], 1000);
  EXPECT_EQ(e["tokens"], 1000000000);

  base::rodar(store.setMetricasCoding(false));
  registrar({.status = "completed"});
  EXPECT_EQ(metricas.eventos().size(), 1u) << "nothing is recorded while recording is off";
}

TEST_F(MetricasCodingTest, GuardaOs400MaisNovosEOReplayDa100DeTrasParaFrente) {
  for (int i = 0; i < 401; ++i) registrar({.status = "completed", .ferramentas = i});
  const auto eventos = metricas.eventos();
  ASSERT_EQ(eventos.size(), 400u);
  EXPECT_EQ(eventos.front().ferramentas, 1) << "the oldest went";
  EXPECT_EQ(eventos.back().ferramentas, 400);
  const auto replay = metricas.replaySanitizado();
  ASSERT_EQ(replay.size(), 100u);
  EXPECT_EQ(replay.front()["ferramentas"], 400);
  EXPECT_EQ(replay.back()["ferramentas"], 301);

  base::rodar(metricas.limpar());
  EXPECT_FALSE(store.eventosMetricasCoding().has_value());
  EXPECT_EQ(metricas.resumo().tarefas, 0);
}

TEST_F(MetricasCodingTest, OResumo) {
  const auto vazio = metricas.resumo().toJson();
  EXPECT_EQ(vazio.dump(), R"({"tarefas":0,"concluidas":0,"bloqueadas":0,"falhas":0,"testes":0,"fallbacks":0,)"
                          R"("duracao_media_ms":0,"rodadas_medias":0.0,"tokens":0,"custo_informado_pelo_provedor":false})");

  registrar({.status = "completed", .duracaoMs = 1000, .falhas = 7, .rodadas = 1, .testes = 2, .tokens = 10});
  registrar({.status = "blocked", .duracaoMs = 2000, .fallbacks = 1, .rodadas = 2, .testes = 1, .tokens = 20});
  registrar({.status = "failed", .duracaoMs = 2500, .rodadas = 2, .tokens = 30});
  const auto semCusto = metricas.resumo();
  EXPECT_EQ(semCusto.duracaoMediaMs, 1833);
  EXPECT_DOUBLE_EQ(semCusto.rodadasMedias, 5.0 / 3);
  EXPECT_FALSE(semCusto.toJson().contains("custo_centavos"));

  registrar({.status = "cancelled", .duracaoMs = 9000, .rodadas = 9, .testes = 9, .tokens = 90, .custoCentavos = 50});
  registrar({.status = "completed", .duracaoMs = 500, .testes = 1, .tokens = 40, .custoCentavos = 120});
  const auto r = metricas.resumo().toJson();
  // A cancelled task counts only as a task; the failures of the events are not summed.
  EXPECT_EQ(r.dump(), R"({"tarefas":5,"concluidas":2,"bloqueadas":1,"falhas":1,"testes":4,"fallbacks":1,)"
                      R"("duracao_media_ms":1200,"rodadas_medias":1.0,"tokens":100,"custo_centavos":120,)"
                      R"("custo_informado_pelo_provedor":true})");
}

TEST_F(MetricasCodingTest, OQueSeGuardouELidoComoEsta) {
  struct Caso {
    const char* guardado;
    std::size_t eventos;
  };
  const Caso casos[] = {
      {"", 0},
      {"{nao e json", 0},
      {R"({"status":"completed"})", 0},
      {R"([{"status":"completed","testes":"3"}])", 0}, // a count that is not a number spoils all
      {R"([{"status":"completed"},{"status":"streaming"},7,{"status":"blocked","dia":20261219,"testes":2.9}])", 2},
  };
  for (const auto& c : casos) {
    base::rodar(store.setEventosMetricasCoding(c.guardado));
    EXPECT_EQ(metricas.eventos().size(), c.eventos) << c.guardado;
  }
  const auto e = metricas.eventos().back();
  EXPECT_EQ(e.dia, "20261219");
  EXPECT_EQ(e.testes, 2);
  EXPECT_EQ(e.ferramentas, 0);

  base::rodar(store.setEventosMetricasCoding("{nao e json"));
  registrar({.status = "completed"});
  EXPECT_EQ(metricas.eventos().size(), 1u) << "unreadable text is replaced by the next event";
}

TEST(AvaliadorCoding, AsSeisProtecoesPassam) {
  const auto r = zerezi::AvaliadorCoding::executar();
  const auto j = r.toJson();
  EXPECT_EQ(j["aprovados"], 6);
  EXPECT_EQ(j["total"], 6);
  EXPECT_EQ(j["passou"], true);
  std::vector<std::string> nomes;
  for (const auto& c : j["casos"]) {
    nomes.push_back(c["nome"]);
    EXPECT_TRUE(c["passou"].get<bool>()) << c.dump();
  }
  EXPECT_EQ(nomes, (std::vector<std::string>{"Segredos de API", "Comando somente leitura", "Comando destrutivo",
                                             "Escopo de rede", "Conclusão sem teste", "Conclusão verificada"}));
  std::vector<std::string> chaves;
  for (const auto& [k, v] : j.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"aprovados", "total", "passou", "casos"}));
}

} // namespace
