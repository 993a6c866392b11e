// The report policy: which reports are concluded, left to staff, and which
// the triage filters keep; and the pieces' counts and widths.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/admin/linha_de_relato.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/admin/relatos_politica.hpp"

namespace teste_relatos_politica {
namespace {

using nlohmann::json;
namespace politica = zerezi::relatos_politica;

struct Caso {
  const char* relato;
  bool concluido;
  bool manual;
};

TEST(RelatosPolitica, ConcludedAndManualDecisionFollowTheCycleThePlatformsAndTheStatus) {
  const Caso casos[] = {
      // Outside a fix cycle the service's status decides.
      {R"({})", false, true},
      {R"({"status":"done"})", true, false},
      {R"({"status":"failed"})", true, false},
      {R"({"status":"running"})", false, true},
      // A defect in a cycle is never concluded by its status, nor left to staff.
      {R"({"natureza":"defeito","status":"done"})", false, false},
      {R"({"natureza":"defeito","ciclo_status":"concluido"})", true, false},
      {R"({"ciclo_status":"parcial","status":"done"})", false, false},
      {R"({"ciclo_status":"","status":"done"})", true, false},
      // Ideas are staff's until concluded; their status counts.
      {R"({"natureza":"ideia"})", false, true},
      {R"({"natureza":"ideia","status":"done"})", true, false},
      {R"({"natureza":"ideia","ciclo_status":"concluido"})", true, false},
      // Platforms: every entry final concludes, whatever the status says.
      {R"({"plataformas":{"linux":{"estado":"corrigido_publicado"},"ios":{"estado":"nao_afeta"}}})", true, false},
      {R"({"plataformas":{"linux":{"estado":"corrigido_publicado"},"ios":{"estado":"analisando"}},"status":"done"})",
       false, false},
      {R"({"plataformas":{"linux":"corrigido_publicado"}})", false, false},
      {R"({"plataformas":{"web":{"estado":"nao_sera_feito"}},"ciclo_status":"concluido"})", true, false},
      {R"({"plataformas":{"web":{"estado":"nao_sera_feito"}},"ciclo_status":"parcial"})", false, false},
      {R"({"plataformas":[],"status":"done"})", false, false},
      // Empty platforms are no cycle.
      {R"({"plataformas":{},"status":"done"})", true, false},
      {R"({"plataformas":{}})", false, true},
  };
  for (const Caso& c : casos) {
    const json r = json::parse(c.relato);
    EXPECT_EQ(politica::relatoConcluido(r), c.concluido) << c.relato;
    EXPECT_EQ(politica::relatoPermiteDecisaoManual(r), c.manual) << c.relato;
  }
}

TEST(RelatosPolitica, OnlyABooleanTrueApprovesAndTheOwnersMemberWins) {
  const std::pair<const char*, bool> casos[] = {
      {R"({"aprovado_pelo_dono":true})", true},
      {R"({"aprovado":true})", true},
      {R"({"aprovado_pelo_dono":false,"aprovado":true})", false},
      {R"({"aprovado_pelo_dono":"true"})", false},
      {R"({"aprovado":1})", false},
      {R"({})", false},
      {R"({"aprovado_pelo_dono":null,"aprovado":true})", true},
  };
  for (const auto& [texto, aprovado] : casos)
    EXPECT_EQ(politica::aprovadoPeloDono(json::parse(texto)), aprovado) << texto;
  EXPECT_TRUE(politica::ideiaDoRelato(json::parse(R"({"natureza":"ideia"})")));
  EXPECT_FALSE(politica::ideiaDoRelato(json::parse(R"({"natureza":"Ideia"})")));
}

std::vector<json> amostra() {
  return {
      json::parse(R"({"id":1,"titulo":"Falha ao enviar","prioridade":"ALTA"})"),
      json::parse(R"({"id":"2","titulo":"Modo escuro","natureza":"ideia","ideia_motivo":"Pedido de tema"})"),
      json::parse(
          R"({"id":"3","titulo":"Parcial","natureza":"defeito","ciclo_status":"parcial","solicitante":"Bruno"})"),
      json::parse(R"({"id":"4","titulo":"Feito","status":"done","conferencia":{"decisao":"resolvido"}})"),
      json::parse(
          R"({"id":"5","titulo":"Velho","status":"failed","conferencia":{"decisao":"ainda_vale"},"origem":"site"})"),
      json::parse(R"({"id":"6","titulo":"Aprovado","aprovado_pelo_dono":true,"prioridade":"normal"})"),
      json::parse(
          R"({"id":"7","titulo":"Ideia aprovada","natureza":"ideia","aprovado":true,"descricao":"Atalho NOVO"})"),
      json::parse(
          R"({"id":"8","titulo":"Obsoleto","ciclo_status":"concluido","natureza":"defeito","conferencia":{"decisao":"obsoleto"}})"),
  };
}

std::vector<std::string> ids(const std::vector<json>& relatos) {
  std::vector<std::string> r;
  for (const json& x : relatos) r.push_back(politica::texto(x, "id"));
  return r;
}

TEST(RelatosPolitica, EachStatusKeyKeepsItsReportsInTheirOrder) {
  using V = std::vector<std::string>;
  const std::pair<const char*, V> casos[] = {
      {"abertos", V{"1", "3", "6"}},
      {"parciais", V{"3"}},
      {"ideias", V{"2", "7"}},
      {"aguardando", V{"1", "2"}},
      {"aprovados", V{"6", "7"}},
      {"encerrados", V{"4", "5", "8"}},
      {"conferência", V{"4", "8"}},
      {"todos", V{"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"qualquer", V{"1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const auto& [chave, esperados] : casos)
    EXPECT_EQ(ids(politica::filtrarRelatos(amostra(), chave, "todas")), esperados) << chave;
}

TEST(RelatosPolitica, PriorityIsComparedLowerCasedWithAbsentAsNormal) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(politica::filtrarRelatos(amostra(), "todos", "alta")), (V{"1"}));
  EXPECT_EQ(ids(politica::filtrarRelatos(amostra(), "todos", "normal")), (V{"2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(ids(politica::filtrarRelatos(amostra(), "abertos", "alta")), (V{"1"}));
  EXPECT_EQ(politica::prioridade(json::parse(R"({"prioridade":""})")), "");
}

TEST(RelatosPolitica, SearchIsTrimmedLowerCasedAndReadsTitleDescriptionPersonOriginAndIdeaReason) {
  using V = std::vector<std::string>;
  const std::pair<const char*, V> casos[] = {
      {"  ", V{"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"  MODO ", V{"2"}},
      {"bruno", V{"3"}},
      {"site", V{"5"}},
      {"tema", V{"2"}},
      {"atalho novo", V{"7"}},
      {"nada disso", V{}},
      // The fields are joined by blanks: a search never spans two of them.
      {"enviarmodo", V{}},
  };
  for (const auto& [busca, esperados] : casos)
    EXPECT_EQ(ids(politica::filtrarRelatos(amostra(), "todos", "todas", busca)), esperados) << busca;
  // Accented capitals are lowered too.
  const std::vector<json> acento = {json::parse(R"({"id":"a","titulo":"ÁUDIO MUDO"})")};
  EXPECT_EQ(politica::filtrarRelatos(acento, "todos", "todas", "áudio").size(), 1u);
}

TEST(RelatosPolitica, ReportsOfAnUnexpectedShapeNeverFail) {
  const std::vector<json> estranhos = {json(nullptr), json(3),
                                       json::parse(R"({"titulo":7,"ciclo_status":0,"conferencia":[]})")};
  EXPECT_NO_THROW(politica::filtrarRelatos(estranhos, "conferência", "todas", "7"));
  EXPECT_EQ(politica::texto(json::parse(R"({"id":42})"), "id"), "42");
  EXPECT_EQ(politica::texto(json::parse(R"({"id":null})"), "id"), "");
  // A cycle state that is not text still counts as one.
  EXPECT_FALSE(politica::relatoConcluido(json::parse(R"({"ciclo_status":0,"status":"done"})")));
}

TEST(PecasAdmin, TheResultCountSaysHowManyOfHowMany) {
  zerezi::Idioma::aplicar("pt");
  EXPECT_EQ(zerezi::adminResultCount(1, 1), "1 resultado");
  EXPECT_EQ(zerezi::adminResultCount(0, 0), "0 resultados");
  EXPECT_EQ(zerezi::adminResultCount(12, 12), "12 resultados");
  EXPECT_EQ(zerezi::adminResultCount(2, 5), "2 de 5");
  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(zerezi::adminResultCount(1, 1), "1 result");
  EXPECT_EQ(zerezi::adminResultCount(2, 5), "2 of 5");
  zerezi::Idioma::aplicar("pt");
}

TEST(PecasAdmin, TheGridsColumnsFollowTheWidthUpToTheLargestNumber) {
  const std::tuple<int, int, int> casos[] = {
      {1200, 5, 5}, {1080, 5, 5}, {1079, 5, 4}, {820, 5, 4}, {819, 5, 3}, {610, 5, 3},  {609, 5, 1},
      {0, 5, 1},    {1200, 3, 3}, {900, 3, 3},  {700, 3, 3}, {600, 3, 1}, {2000, 1, 1}, {900, 0, 1},
  };
  for (const auto& [largura, maximo, colunas] : casos)
    EXPECT_EQ(zerezi::pecas_admin::colunasPelaLargura(largura, maximo), colunas) << largura << " max " << maximo;
  EXPECT_DOUBLE_EQ(zerezi::pecas_admin::larguraDoCartao(1000, 3), (1000 - 16) / 3.0);
  EXPECT_DOUBLE_EQ(zerezi::pecas_admin::larguraDoCartao(500, 1), 500);
}

// An ISO text `segundos` before `agora`, in UTC.
std::string antes(GDateTime* agora, long long segundos) {
  GDateTime* m = g_date_time_add_seconds(agora, -static_cast<double>(segundos));
  GDateTime* utc = g_date_time_to_utc(m);
  gchar* s = g_date_time_format(utc, "%Y-%m-%dT%H:%M:%SZ");
  std::string r = s;
  g_free(s);
  g_date_time_unref(utc);
  g_date_time_unref(m);
  return r;
}

TEST(LinhaDeRelato, TheAgeCountsWholeMinutesHoursAndDaysThenShowsTheDay) {
  zerezi::Idioma::aplicar("pt");
  GDateTime* agora = g_date_time_new_now_local();
  const std::pair<long long, const char*> casos[] = {
      {0, "0min"},
      {90, "1min"},
      {59 * 60 + 59, "59min"},
      {3600, "1h"},
      {24 * 3600 - 1, "23h"},
      {25 * 3600, "ontem"},
      {48 * 3600, "2d"},
      {3 * 86400, "3d"},
      {7 * 86400 - 60, "6d"},
      // A clock a little behind the service's.
      {-120, "0min"},
  };
  for (const auto& [segundos, esperado] : casos)
    EXPECT_EQ(zerezi::linha_de_relato::quando(antes(agora, segundos), agora), esperado) << segundos;
  // From a week on, the local day and month of the time.
  GDateTime* oito = g_date_time_add_days(agora, -8);
  gchar* dia = g_date_time_format(oito, "%d/%m");
  EXPECT_EQ(zerezi::linha_de_relato::quando(antes(agora, 8 * 86400), agora), dia);
  g_free(dia);
  g_date_time_unref(oito);
  for (const char* ruim : {"", "ontem", "2026-13-40T99:00:00Z", "   "})
    EXPECT_EQ(zerezi::linha_de_relato::quando(ruim, agora), "") << ruim;
  g_date_time_unref(agora);
}

TEST(LinhaDeRelato, TheCheckTimeIsLocalDayMonthHourAndMinute) {
  GDateTime* m = zerezi::linha_de_relato::lerMomento("2026-03-05T07:04:00Z");
  ASSERT_NE(m, nullptr);
  GDateTime* local = g_date_time_to_local(m);
  gchar* esperado = g_date_time_format(local, "%d/%m %H:%M");
  EXPECT_EQ(zerezi::linha_de_relato::dataHora(m), esperado);
  g_free(esperado);
  g_date_time_unref(local);
  g_date_time_unref(m);
}

TEST(LinhaDeRelato, VerdictsAndPlatformTextsReadAsTheTablesSay) {
  zerezi::Idioma::aplicar("pt");
  namespace l = zerezi::linha_de_relato;
  EXPECT_EQ(l::rotuloDaDecisao("resolvido"), "Resolvido");
  EXPECT_EQ(l::rotuloDaDecisao("duvida"), "Dúvida para o dono");
  for (const char* outra : {"", "talvez", "Resolvido"})
    EXPECT_EQ(l::rotuloDaDecisao(outra), "Conferência automática") << outra;
  EXPECT_EQ(l::textoDaPlataforma("linux", json::object()), "Linux · Recebido");
  EXPECT_EQ(l::textoDaPlataforma("web", json::parse(R"({"estado":"corrigido_publicado","versao":" 2.4.1 "})")),
            "Web/servidor · Disponível · 2.4.1");
  EXPECT_EQ(l::textoDaPlataforma("ios", json::parse(R"({"estado":"enviado_loja","versao":"  "})")),
            "iOS · Enviado à loja");
  EXPECT_EQ(l::textoDaPlataforma("macos", json::parse(R"({"estado":"algo_novo"})")), "macOS · Recebido");
}

} // namespace
} // namespace teste_relatos_politica
