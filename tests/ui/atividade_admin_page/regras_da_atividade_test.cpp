// What the live activity page computes from a snapshot: which accounts it
// lists and in which order, the filter menus' choices, its number and time
// texts, masked names, installation and language tags, plan tones and the
// two rankings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/atividade_admin_page/regras_da_atividade.hpp"

namespace teste_regras_da_atividade {
namespace {

using nlohmann::json;
using namespace zerezi::atividade;

std::vector<json> contas() {
  return json::parse(R"([
    {"nome":"Ana Souza","email":"ana@x.com","plano":"Pro","tokens_hoje":10,"tokens_periodo":900,
     "segundos_online":50,"aparelhos_online":1,
     "ambientes":[{"plataforma":"Linux"}],"linguagens":[{"linguagem":"Rust"},{"linguagem":"C++"}]},
    {"nome":"Bruno Lima","email":"bruno@x.com","plano":"Grátis","tokens_hoje":30.9,"tokens_periodo":100,
     "segundos_online":5000,"aparelhos_online":"3",
     "ambientes":[{"plataforma":"linux"},{"plataforma":"Android"}],"linguagens":[{"linguagem":"Python"}]},
    {"nome":"Carla Dias","plano":"Pro","tokens_periodo":500,"segundos_online":700,
     "ambientes":[{"plataforma":"Windows"}, 7],"linguagens":[{"linguagem":"C++"}]},
    {"nome":"Ênio","tokens_hoje":20,"ambientes":"não é lista","linguagens":[{"linguagem":" "}]}
  ])").get<std::vector<json>>();
}

std::vector<std::string> nomesDe(const std::vector<json>& v) {
  std::vector<std::string> r;
  for (const auto& c : v) r.push_back(c.value("nome", ""));
  return r;
}

class RegrasDaAtividade : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(RegrasDaAtividade, SearchAndFiltersKeepTheMatchingAccounts) {
  struct Caso {
    Filtros f;
    std::vector<std::string> esperado;
  } casos[] = {
      {{}, {"Bruno Lima", "Ênio", "Ana Souza", "Carla Dias"}},
      {{.busca = "  ANA "}, {"Ana Souza"}},
      {{.busca = "rust"}, {"Ana Souza"}},            // a language
      {{.busca = "android"}, {"Bruno Lima"}},        // a platform
      {{.busca = "linux"}, {"Bruno Lima", "Ana Souza"}},
      {{.busca = "ênio"}, {"Ênio"}},                 // capitals outside ASCII fold too
      {{.busca = "ana@x.com"}, {}},                  // the e-mail is not searched
      {{.plataforma = "Linux"}, {"Ana Souza"}},      // exact: "linux" is another choice
      {{.plataforma = "linux"}, {"Bruno Lima"}},
      {{.linguagem = "C++"}, {"Ana Souza", "Carla Dias"}},
      {{.plano = "Pro"}, {"Ana Souza", "Carla Dias"}},
      {{.plano = "Pro", .linguagem = "Rust"}, {"Ana Souza"}},
      {{.busca = "carla", .plataforma = "Linux"}, {}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(nomesDe(usuariosVisiveis(contas(), c.f)), c.esperado)
        << "busca '" << c.f.busca << "' plano '" << c.f.plano << "' plataforma '" << c.f.plataforma
        << "' linguagem '" << c.f.linguagem << "'";
    EXPECT_EQ(temFiltros(c.f), !c.f.busca.empty() || !c.f.plano.empty() || !c.f.plataforma.empty() ||
                                   !c.f.linguagem.empty());
  }
}

TEST_F(RegrasDaAtividade, EveryOrderSortsByItsMemberLargestFirst) {
  struct Caso {
    OrdemAtividade ordem;
    std::vector<std::string> esperado;
  } casos[] = {
      // 30.9 reads 30; missing reads 0 and keeps the service's order.
      {OrdemAtividade::tokensHoje, {"Bruno Lima", "Ênio", "Ana Souza", "Carla Dias"}},
      {OrdemAtividade::tokensPeriodo, {"Ana Souza", "Carla Dias", "Bruno Lima", "Ênio"}},
      {OrdemAtividade::tempoOnline, {"Bruno Lima", "Carla Dias", "Ana Souza", "Ênio"}},
      {OrdemAtividade::aparelhos, {"Bruno Lima", "Ana Souza", "Carla Dias", "Ênio"}}, // "3" as text counts
  };
  for (const auto& c : casos)
    EXPECT_EQ(nomesDe(usuariosVisiveis(contas(), {.ordem = c.ordem})), c.esperado) << rotuloDaOrdem(c.ordem);
}

TEST_F(RegrasDaAtividade, FilterChoicesAreDistinctNonBlankAndInByteOrder) {
  EXPECT_EQ(opcoes(contas(), nomesPlataformas), (std::vector<std::string>{"Android", "Linux", "Windows", "linux"}));
  EXPECT_EQ(opcoes(contas(), nomesLinguagens), (std::vector<std::string>{"C++", "Python", "Rust"}));
  EXPECT_EQ(opcoes(contas(), nomesPlanos), (std::vector<std::string>{"Grátis", "Pro"}));
  EXPECT_TRUE(opcoes({}, nomesPlanos).empty());
}

TEST_F(RegrasDaAtividade, NumbersDurationsAndClockTimes) {
  const std::pair<json, std::string> numeros[] = {
      {0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {12.9, "12"}, {"4500", "4.500"},
      {nullptr, "0"}, {"abc", "0"}, {-1234, "-1.234"}};
  for (const auto& [v, esperado] : numeros) EXPECT_EQ(numero(v), esperado) << v.dump();
  const std::pair<json, std::string> duracoes[] = {{45, "45s"},     {59, "59s"},      {60, "1min"},
                                                   {125, "2min"},   {3600, "1h 0min"}, {3725, "1h 2min"},
                                                   {nullptr, "0s"}, {-5, "0s"}};
  for (const auto& [v, esperado] : duracoes) EXPECT_EQ(duracao(v), esperado) << v.dump();
  EXPECT_EQ(hora(0), "—");
  EXPECT_EQ(hora(nullptr), "—");
  const char* antes = std::getenv("TZ");
  const std::string fuso = antes ? antes : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(hora(3600 * 5 + 60 * 7 + 9), "05:07:09");
  if (antes)
    setenv("TZ", fuso.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(RegrasDaAtividade, TheServicesMaskingDefaultOnlyWhenItIsATruthValue) {
  const std::pair<const char*, std::optional<bool>> casos[] = {
      {R"({"visor":{"mascarar_padrao":false}})", false},
      {R"({"visor":{"mascarar_padrao":true}})", true},
      {R"({"visor":{"mascarar_padrao":"false"}})", std::nullopt},
      {R"({"visor":{"mascarar_padrao":0}})", std::nullopt},
      {R"({"visor":[false]})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const auto& [dados, esperado] : casos) EXPECT_EQ(mascararPadrao(json::parse(dados)), esperado) << dados;
}

TEST_F(RegrasDaAtividade, NamesAndInitialsMaskedOrNot) {
  const json ana = {{"nome", "  ana   maria souza "}};
  EXPECT_EQ(nome(ana, 0, true), "Conta protegida 1");
  EXPECT_EQ(nome(ana, 4, true), "Conta protegida 5");
  EXPECT_EQ(nome(ana, 0, false), "ana   maria souza");
  EXPECT_EQ(nome(json{{"nome", "  "}}, 0, false), "Conta sem nome");
  EXPECT_EQ(nome(json::object(), 0, false), "Conta sem nome");
  const std::pair<std::string, std::string> iniciaisDe[] = {
      {"ana maria souza", "AM"}, {"  élio ", "É"}, {"", ""}, {"Conta protegida 3", "CP"}};
  for (const auto& [n, esperado] : iniciaisDe) EXPECT_EQ(iniciais(n), esperado) << n;
}

TEST_F(RegrasDaAtividade, InstallationLanguageAndCategoryTags) {
  const std::pair<const char*, std::string> ambientes[] = {
      {R"({"plataforma":"","versao":"2.1","quantidade":3})", "Plataforma não informada · v2.1 · ×3"},
      {R"({"plataforma":" Linux ","versao":"  "})", "Linux"},
      {R"({"plataforma":"Web","quantidade":1})", "Web"},
      {R"({"plataforma":"iOS","versao":"3.0"})", "iOS · v3.0"},
  };
  for (const auto& [a, esperado] : ambientes) EXPECT_EQ(textoDoAmbiente(json::parse(a)), esperado) << a;

  json dez = {{"linguagens", json::array()}};
  for (int i = 0; i < 10; ++i) dez["linguagens"].push_back({{"linguagem", "L" + std::to_string(i)}, {"arquivos", 1200}});
  const auto tags = textosDasLinguagens(dez);
  ASSERT_EQ(tags.size(), 8u);
  EXPECT_EQ(tags.front(), "L0 · 1.200");
  EXPECT_EQ(tags.back(), "L7 · 1.200");

  EXPECT_STREQ(rotuloDaCategoria("visitante"), "Visitante (sem conta)");
  EXPECT_STREQ(rotuloDaCategoria("equipe"), "Equipe");
  EXPECT_EQ(rotuloDaCategoria("real"), nullptr);
  EXPECT_EQ(rotuloDaCategoria("outra"), nullptr);

  const std::pair<const char*, const char*> icones[] = {
      {"Android 14", "phone-symbolic"},          {"Windows 11", "video-display-symbolic"},
      {"Ubuntu Linux", "computer-symbolic"},     {"macOS", "computer-laptop-symbolic"},
      {"iOS", "computer-laptop-symbolic"},       {"Web", "web-browser-symbolic"},
      {"", "multimedia-player-symbolic"}};
  for (const auto& [p, esperado] : icones) EXPECT_EQ(iconePlataforma(p), esperado) << p;
}

TEST_F(RegrasDaAtividade, PlanTonesIgnoreCase) {
  const std::pair<const char*, zerezi::AdminTone> casos[] = {
      {"Zerezi MAX", zerezi::AdminTone::warning}, {"Ultra anual", zerezi::AdminTone::warning},
      {"pro", zerezi::AdminTone::brand},          {"Plus", zerezi::AdminTone::brand},
      {"ADMIN", zerezi::AdminTone::success},      {"Grátis", zerezi::AdminTone::neutral},
      {"", zerezi::AdminTone::neutral}};
  for (const auto& [plano, tom] : casos) EXPECT_EQ(tomDoPlano(plano), tom) << plano;
}

TEST_F(RegrasDaAtividade, RankingsKeepTheServicesOrderWithTheirTexts) {
  const auto modelos = json::parse(R"([
    {"nome":"Sonnet","modelo":"claude-sonnet","total":1234567,"chamadas":1500,"usuarios":12,"visitante_chamadas":3},
    {"modelo":"gpt-5","total":20,"chamadas":2,"usuarios":1},
    {"nome":42,"total":"7"},
    {}
  ])").get<std::vector<json>>();
  const RankingCard m = rankingModelos(modelos);
  ASSERT_FALSE(m.vazio);
  ASSERT_EQ(m.linhas.size(), 4u);
  EXPECT_EQ(m.linhas[0].posicao, 1);
  EXPECT_EQ(m.linhas[0].nome, "Sonnet");
  EXPECT_EQ(m.linhas[0].textoDoValor, "1.234.567");
  EXPECT_EQ(m.linhas[0].detalhes,
            (std::vector<std::string>{"1.500 chamadas", "12 contas no período", "+ 3 respostas a visitantes sem conta"}));
  EXPECT_EQ(m.linhas[0].modelo, "claude-sonnet");
  EXPECT_EQ(m.linhas[1].nome, "gpt-5");
  EXPECT_EQ(m.linhas[1].detalhes.size(), 2u) << "no visitors, no visitors' detail";
  EXPECT_EQ(m.linhas[2].nome, "42");
  EXPECT_EQ(m.linhas[2].valor, 7);
  EXPECT_EQ(m.linhas[3].nome, "—");
  EXPECT_EQ(m.linhas[3].posicao, 4);
  EXPECT_EQ(maiorValor(m), 1234567);

  const RankingCard l = rankingLinguagens(
      json::parse(R"([{"linguagem":"Rust","usuarios":0,"arquivos":1500},{"usuarios":0}])").get<std::vector<json>>());
  ASSERT_EQ(l.linhas.size(), 2u);
  EXPECT_TRUE(l.linhas[0].linguagem);
  EXPECT_EQ(l.linhas[0].textoDoValor, "0 usuários");
  EXPECT_EQ(l.linhas[0].detalhes, std::vector<std::string>{"1.500 arquivos"});
  EXPECT_EQ(l.linhas[1].nome, "—");
  EXPECT_EQ(maiorValor(l), 1) << "all zero: the bars divide by 1";

  for (const RankingCard& vazio : {rankingModelos({}), rankingLinguagens({})}) {
    EXPECT_TRUE(vazio.vazio);
    EXPECT_EQ(vazio.mensagem, "Ainda não há dados neste período");
  }
}

TEST_F(RegrasDaAtividade, TheSnapshotsListsKeepOnlyMaps) {
  const json dados = json::parse(R"({"data":[{"nome":"a"},3,"x",{"nome":"b"}],"resumo":[1],"modelos":{}})");
  EXPECT_EQ(lista(dados, "data").size(), 2u);
  EXPECT_TRUE(lista(dados, "modelos").empty());
  EXPECT_TRUE(lista(dados, "linguagens").empty());
  EXPECT_EQ(resumo(dados), json::object());
  EXPECT_EQ(resumo(json::parse(R"({"resumo":{"usuarios_online":2}})"))["usuarios_online"], 2);
}

} // namespace
} // namespace teste_regras_da_atividade
