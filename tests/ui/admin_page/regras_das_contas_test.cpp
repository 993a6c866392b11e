// What the accounts list shows of the service's records: technical and own
// accounts, the search, filters, tabs and ranking, the counters, masking and
// the last-access text.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/admin_page/regras_das_contas.hpp"

namespace {

using nlohmann::json;
namespace regras = zerezi::regras_das_contas;

class RegrasDasContas : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

std::vector<std::string> ids(const std::vector<const json*>& v) {
  std::vector<std::string> r;
  for (const json* c : v) r.push_back(regras::texto(*c, "id"));
  return r;
}

TEST_F(RegrasDasContas, TechnicalAccountsByAddressAndName) {
  const struct {
    json conta;
    bool tecnica;
  } casos[] = {
      {{{"nome", "QA Robô"}}, true},
      {{{"nome", "qa "}}, true},
      {{{"nome", "Qa bot"}}, true},
      {{{"nome", "Qamila"}}, false},
      {{{"nome", " qa bot"}}, false}, // the name is not trimmed
      {{{"nome", "CTF time"}}, true},
      {{{"nome", "Teste 1"}}, true},
      {{{"nome", "Testemunha"}}, false},
      {{{"nome", "Convidado"}}, true},
      {{{"nome", "convidado especial"}}, false},
      {{{"email", "a@zerezi.LOCAL"}}, true},
      {{{"email", "a@example.com"}}, true},
      {{{"email", "a@notexample.com"}}, false},
      {{{"email", "a@example.com.br"}}, false},
      {{{"email", "x@y.invalid"}}, true},
      {{{"email", "x@y.invalido"}}, true},
      {{{"email", "local@zerezi.com"}}, false},
      {json::object(), false},
  };
  for (const auto& c : casos) EXPECT_EQ(regras::ehDeSistema(c.conta), c.tecnica) << c.conta.dump();
}

TEST_F(RegrasDasContas, OwnAccountIgnoresCaseAndNeverMatchesAnEmptyAddress) {
  EXPECT_TRUE(regras::ehMinha({{"email", "Ana@Exemplo.com"}}, "ana@exemplo.COM"));
  EXPECT_FALSE(regras::ehMinha({{"email", "bia@exemplo.com"}}, "ana@exemplo.com"));
  EXPECT_FALSE(regras::ehMinha({{"email", ""}}, ""));
  EXPECT_FALSE(regras::ehMinha(json::object(), ""));
}

// Service order: ana (admin, online), bia (user), qa (technical, online),
// davi (suspended, online), eva (user, model with a colon), célia.
std::vector<json> amostra() {
  return {
      {{"id", "ana"}, {"nome", "Ana"}, {"email", "ana@z.com"}, {"papel", "admin"}, {"online", true},
       {"modelo_principal", "gpt-4o"}, {"chamadas_30_dias", 10}, {"tokens_30_dias", 5}, {"tokens_hoje", 100},
       {"ativo_em", 0}},
      {{"id", "bia"}, {"nome", "Bia"}, {"email", "bia@z.com"}, {"papel", "user"}, {"online", false},
       {"modelo_principal", " zerezi-1 "}, {"chamadas_30_dias", 10}, {"tokens_30_dias", 50.9},
       {"tokens_hoje", 20.7}},
      {{"id", "qa"}, {"nome", "QA robo"}, {"email", "qa@z.local"}, {"online", true}, {"chamadas_30_dias", 99},
       {"tokens_hoje", 1000}},
      {{"id", "davi"}, {"nome", "Davi"}, {"email", "davi@z.com"}, {"papel", "pending"}, {"online", true},
       {"chamadas_30_dias", 500}, {"modelo_principal", "gpt-4o"}},
      {{"id", 5}, {"nome", "Eva"}, {"email", "EVA@z.com"}, {"online", "true"}, {"modelo_principal", "org:modelo:v2"},
       {"chamadas_30_dias", 3}},
      {{"id", "elia"}, {"nome", "Célia Dias"}, {"email", "celia@z.org"}, {"chamadas_30_dias", 1}},
  };
}

TEST_F(RegrasDasContas, TheShownListBySearchFilterModelAndTab) {
  const auto contas = amostra();
  const struct {
    regras::Filtros f;
    std::vector<std::string> esperado;
  } casos[] = {
      {{}, {"ana", "bia", "davi", "5", "elia"}},
      {{.mostrarTecnicas = true}, {"ana", "bia", "qa", "davi", "5", "elia"}},
      {{.busca = "  QA "}, {"qa"}},              // a search finds technical accounts
      {{.busca = "z.com"}, {"ana", "bia", "davi", "5"}},
      {{.busca = "eva@"}, {"5"}},                // the address, lower-cased
      {{.busca = "ÉLIA"}, {"elia"}},             // accented capitals too
      {{.tipo = "admins"}, {"ana"}},
      {{.tipo = "suspensas"}, {"davi"}},
      {{.tipo = "usuarios"}, {"bia", "5", "elia"}},
      {{.modelo = "gpt-4o"}, {"ana", "davi"}},
      {{.modelo = "zerezi-1"}, {}},              // compared untrimmed
      {{.modelo = "org:modelo:v2"}, {"5"}},
      {{.aba = "online"}, {"ana", "davi"}},      // only the literal true counts
      {{.aba = "online", .mostrarTecnicas = true}, {"ana", "qa", "davi"}},
      // Suspended out; equal calls: more tokens first.
      {{.aba = "ranking"}, {"bia", "ana", "5", "elia"}},
      {{.aba = "ranking", .mostrarTecnicas = true}, {"qa", "bia", "ana", "5", "elia"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ids(regras::visiveis(contas, c.f)), c.esperado)
        << "busca=" << c.f.busca << " aba=" << c.f.aba << " tipo=" << c.f.tipo << " modelo=" << c.f.modelo;
}

TEST_F(RegrasDasContas, HiddenCountModelsAndCountersIgnoreTheFilters) {
  const auto contas = amostra();
  EXPECT_EQ(regras::escondidas(contas, false), 1u);
  EXPECT_EQ(regras::escondidas(contas, true), 0u);
  EXPECT_EQ(regras::modelos(contas), (std::vector<std::string>{"gpt-4o", "org:modelo:v2", "zerezi-1"}));
  const std::int64_t agora = 1'800'000'000;
  auto comAcesso = contas;
  comAcesso[1]["ativo_em"] = agora - 604800;     // exactly seven days: counted
  comAcesso[3]["ativo_em"] = agora - 604801;
  comAcesso[4]["ativo_em"] = agora + 50.5;
  const auto c = regras::contar(comAcesso, agora);
  EXPECT_EQ(c.contas, 6u);
  EXPECT_EQ(c.online, 3u);
  EXPECT_EQ(c.ativos7d, 2u);
  EXPECT_EQ(c.tokensHoje, 100 + 20 + 1000);
}

TEST_F(RegrasDasContas, FilterMenuValuesKeepAModelNameWhole) {
  regras::Filtros f;
  regras::selecionarFiltro(f, "papel:admins");
  regras::selecionarFiltro(f, "modelo:org:modelo:v2");
  EXPECT_EQ(f.tipo, "admins");
  EXPECT_EQ(f.modelo, "org:modelo:v2");
  regras::selecionarFiltro(f, "outra:coisa");
  regras::selecionarFiltro(f, "sem dois pontos");
  EXPECT_EQ(f.tipo, "admins");
  regras::selecionarFiltro(f, "limpar:");
  EXPECT_EQ(f.tipo, "todos");
  EXPECT_EQ(f.modelo, "");
}

TEST_F(RegrasDasContas, MaskedAndPlainIdentities) {
  const json conta = {{"nome", "  Ana Souza "}, {"email", "ana@z.com"}};
  EXPECT_EQ(regras::nome(conta, 2, true), "Conta protegida 3");
  EXPECT_EQ(regras::email(conta, true), "Identidade protegida");
  EXPECT_EQ(regras::nome(conta, 2, false), "Ana Souza");
  EXPECT_EQ(regras::email(conta, false), "ana@z.com");
  EXPECT_EQ(regras::nome({{"nome", "   "}}, 0, false), "Conta sem nome");
  EXPECT_EQ(regras::email(json::object(), false), "");
}

TEST_F(RegrasDasContas, LastAccessTexts) {
  const std::int64_t agora = 1'800'000'000;
  const std::time_t antes = static_cast<std::time_t>(agora - 45 * 86400);
  std::tm local{};
  localtime_r(&antes, &local);
  char data[16];
  std::strftime(data, sizeof data, "%d/%m/%Y", &local);
  const struct {
    json ativoEm;
    std::string texto;
  } casos[] = {
      {nullptr, "Nunca acessou"},
      {0, "Nunca acessou"},
      {agora + 300, "agora"},
      {agora - 59, "agora"},
      {agora - 60, "1 min atrás"},
      {agora - 3599, "59 min atrás"},
      {agora - 3600, "1 h atrás"},
      {agora - 86399, "23 h atrás"},
      {agora - 86400, "1 dias atrás"},
      {agora - 29 * 86400, "29 dias atrás"},
      {agora - 45 * 86400, data},
  };
  for (const auto& c : casos) {
    json conta = json::object();
    if (!c.ativoEm.is_null()) conta["ativo_em"] = c.ativoEm;
    EXPECT_EQ(regras::ultimoAcesso(conta, agora), c.texto) << c.ativoEm.dump();
  }
}

TEST_F(RegrasDasContas, NumbersAndTheSentNoticeLine) {
  EXPECT_EQ(regras::numero(1234567), "1.234.567");
  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(regras::numero(1234567), "1,234,567");
  zerezi::Idioma::aplicar("pt");
  std::tm quando{};
  quando.tm_year = 2026 - 1900;
  quando.tm_mon = 2;
  quando.tm_mday = 7;
  quando.tm_hour = 9;
  quando.tm_min = 5;
  quando.tm_isdst = -1;
  const auto epoca = static_cast<std::int64_t>(std::mktime(&quando));
  EXPECT_EQ(regras::linhaDoAviso(epoca, 1), "07/03 09:05  ·  1 pessoa leu");
  EXPECT_EQ(regras::linhaDoAviso(epoca, 0), "07/03 09:05  ·  0 pessoas leram");
  EXPECT_EQ(regras::linhaDoAviso(epoca, 12), "07/03 09:05  ·  12 pessoas leram");
}

} // namespace
