// The hub's counters from the service's recorded answers, the shortcut grid's
// columns, and the report rules the approval count goes by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/admin/relatos_politica.hpp"
#include "ui/admin_hub_page/contadores_do_hub.hpp"

namespace teste_contadores_do_hub {
namespace {

using nlohmann::json;
using zerezi::admin_hub::ContadoresDoHub;
using zerezi::admin_hub::contadoresDasRespostas;

const json kContas = json::parse(R"({"data":[{"id":1},{"id":2},{"id":3}]})");
const json kFaturas = json::parse(R"({"data":[{"status":"pending"},{"status":"paid"}]})");
const json kRelatos = json::parse(R"({"relatos":[{"natureza":"ideia"}]})");
const json kAtividade = json::parse(R"({"resumo":{"usuarios_online":4}})");

TEST(ContadoresDoHub, EachCounterReadsOnlyWhatItsAnswerSays) {
  struct Caso {
    const char* oque;
    json contas, faturas, relatos, atividade;
    ContadoresDoHub esperado;
  };
  const Caso casos[] = {
      {"all four", kContas, kFaturas, kRelatos, kAtividade, {3, 4, 1, 1}},
      {"no accounts member", json::object(), kFaturas, kRelatos, kAtividade, {0, 4, 1, 1}},
      {"accounts null", json::parse(R"({"data":null})"), kFaturas, kRelatos, kAtividade, {0, 4, 1, 1}},
      // Charges: only maps whose status is pending or waiting, exactly.
      {"charges of every shape", kContas,
       json::parse(R"({"data":[{"status":"pending"},{"status":"waiting"},{"status":"Pending"},{"status":"paid"},
                                "pending",7,null,["pending"],{"estado":"pending"},{"status":1}]})"),
       kRelatos, kAtividade, {3, 4, 2, 1}},
      {"no charges member", kContas, json::object(), kRelatos, kAtividade, {3, 4, 0, 1}},
      {"charges data not a list", kContas, json::parse(R"({"data":{"status":"pending"}})"), kRelatos, kAtividade,
       {3, 4, 0, 1}},
      // Reports: entries that are not maps never count; approved ideas and
      // defects in a cycle do not wait for the owner.
      {"reports of every shape", kContas, kFaturas,
       json::parse(R"({"relatos":["ideia",3,null,[{"natureza":"ideia"}],{"natureza":"ideia"},
                                  {"natureza":"ideia","aprovado_pelo_dono":true},{"natureza":"defeito"},
                                  {"status":"running"},{"status":"done"}]})"),
       kAtividade, {3, 4, 1, 2}},
      {"no reports member", kContas, kFaturas, json::object(), kAtividade, {3, 4, 1, 0}},
      // Activity: a missing or odd summary is 0 online; fractions are cut.
      {"no resumo", kContas, kFaturas, kRelatos, json::object(), {3, 0, 1, 1}},
      {"resumo not a map", kContas, kFaturas, kRelatos, json::parse(R"({"resumo":[5]})"), {3, 0, 1, 1}},
      {"online absent", kContas, kFaturas, kRelatos, json::parse(R"({"resumo":{}})"), {3, 0, 1, 1}},
      {"online fractional", kContas, kFaturas, kRelatos, json::parse(R"({"resumo":{"usuarios_online":2.9}})"),
       {3, 2, 1, 1}},
      {"online as text", kContas, kFaturas, kRelatos, json::parse(R"({"resumo":{"usuarios_online":"9"}})"),
       {3, 0, 1, 1}},
      {"activity not a map", kContas, kFaturas, kRelatos, json::array(), {3, 0, 1, 1}},
  };
  for (const Caso& c : casos) EXPECT_EQ(contadoresDasRespostas(c.contas, c.faturas, c.relatos, c.atividade), c.esperado) << c.oque;
}

TEST(ContadoresDoHub, AnAccountsOrReportsMemberThatIsNoListFailsTheWholeLoad) {
  zerezi::Idioma::aplicar("pt");
  const std::pair<json, json> ruins[] = {
      {json::parse(R"({"data":{"id":1}})"), kRelatos},
      {json::parse(R"({"data":"3"})"), kRelatos},
      {json::array(), kRelatos},
      {kContas, json::parse(R"({"relatos":{"natureza":"ideia"}})")},
      {kContas, json::parse(R"({"relatos":1})")},
      {kContas, json(nullptr)},
  };
  for (const auto& [contas, relatos] : ruins) {
    try {
      contadoresDasRespostas(contas, kFaturas, relatos, kAtividade);
      ADD_FAILURE() << contas.dump() << " " << relatos.dump();
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "O serviço respondeu num formato inesperado.");
    }
  }
}

TEST(ContadoresDoHub, TheShortcutGridHasTwoColumnsFrom920) {
  namespace h = zerezi::admin_hub;
  const std::pair<int, int> casos[] = {{0, 1}, {600, 1}, {919, 1}, {920, 2}, {1040, 2}, {3000, 2}};
  for (const auto& [largura, colunas] : casos) EXPECT_EQ(h::colunasDaGrade(largura), colunas) << largura;
  EXPECT_DOUBLE_EQ(h::larguraDoAtalho(920, 2), (920 - 18) / 2.0);
  EXPECT_DOUBLE_EQ(h::larguraDoAtalho(919, 1), 919);
}

namespace politica = zerezi::relatos_politica;

TEST(RelatosPoliticaDoHub, WaitingForApprovalAndClosedByTheCheckFollowTheirRules) {
  struct Caso {
    const char* relato;
    bool espera;
    bool fechado;
  };
  const Caso casos[] = {
      // An idea outside a cycle waits until the owner approves it.
      {R"({"natureza":"ideia"})", true, false},
      {R"({"natureza":"ideia","aprovado_pelo_dono":true})", false, false},
      {R"({"natureza":"ideia","aprovado_pelo_dono":false,"aprovado":true})", true, false},
      {R"({"natureza":"ideia","aprovado":"true"})", true, false},
      // A defect goes on through its cycle, never to the owner.
      {R"({"natureza":"defeito"})", false, false},
      {R"({"status":"running"})", true, false},
      {R"({"plataformas":[]})", false, false},
      // Concluded reports wait for nothing; the check closes only the concluded.
      {R"({"status":"done","conferencia":{"decisao":"obsoleto"}})", false, true},
      {R"({"status":"failed","conferencia":{"decisao":"resolvido"}})", false, true},
      {R"({"status":"done","conferencia":{"decisao":"ainda_vale"}})", false, false},
      {R"({"status":"done","conferencia":"resolvido"})", false, false},
      {R"({"status":"running","conferencia":{"decisao":"obsoleto"}})", true, false},
      {R"({"ciclo_status":"concluido","natureza":"defeito","conferencia":{"decisao":"resolvido"}})", false, true},
      {R"({"ciclo_status":"concluido","plataformas":{"linux":{"estado":"analisando"}},
          "conferencia":{"decisao":"resolvido"}})",
       false, false},
  };
  for (const Caso& c : casos) {
    const json r = json::parse(c.relato);
    EXPECT_EQ(politica::esperaAval(r), c.espera) << c.relato;
    EXPECT_EQ(politica::fechadoPelaConferencia(r), c.fechado) << c.relato;
    // The filters say the same as the rules.
    EXPECT_EQ(politica::filtrarRelatos({r}, "aguardando", "todas").size(), c.espera ? 1u : 0u) << c.relato;
    EXPECT_EQ(politica::filtrarRelatos({r}, "conferência", "todas").size(), c.fechado ? 1u : 0u) << c.relato;
  }
}

TEST(RelatosPoliticaDoHub, APriorityWordWithCapitalsNeverMatches) {
  const std::vector<json> relatos = {json::parse(R"({"prioridade":"ALTA"})"), json::object()};
  EXPECT_EQ(politica::filtrarRelatos(relatos, "todos", "alta").size(), 1u);
  EXPECT_EQ(politica::filtrarRelatos(relatos, "todos", "Alta").size(), 0u);
  EXPECT_EQ(politica::filtrarRelatos(relatos, "todos", "normal").size(), 1u);
  EXPECT_EQ(politica::filtrarRelatos(relatos, "todos", "todas").size(), 2u);
}

} // namespace
} // namespace teste_contadores_do_hub
