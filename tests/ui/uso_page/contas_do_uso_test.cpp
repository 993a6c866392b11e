// The usage page's arithmetic: the window's days (a day the clock moves
// forward included), the series cut to it, the reset and short-number texts,
// the meter colours and the brand marks of model names.
#include "ui/uso/contas_do_uso.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/uso/pecas_do_uso.hpp"

namespace {

using nlohmann::json;
using namespace zerezi::uso;

class ContasDoUso : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    const char* tz = std::getenv("TZ");
    antigo = tz ? std::optional<std::string>(tz) : std::nullopt;
    // New York's rules, written out so no zone files are needed.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
  }
  void TearDown() override {
    if (antigo) setenv("TZ", antigo->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> antigo;
};

std::vector<json> serieDe(int dias) {
  std::vector<json> r;
  for (int i = 1; i <= dias; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-%02d-%02d", 1 + (i - 1) / 28, 1 + (i - 1) % 28);
    r.push_back({{"dia", buf}, {"total", i}});
  }
  return r;
}

std::vector<std::string> dias(const std::vector<json>& s) {
  std::vector<std::string> r;
  for (const json& d : s) r.push_back(d["dia"]);
  return r;
}

TEST_F(ContasDoUso, DaysOfTheWindowCountElapsedWholeDays) {
  struct Caso {
    Janela janela;
    std::optional<FaixaDeDias> faixa;
    int dias;
    std::string nome;
  };
  const std::vector<Caso> casos = {
      {Janela::dia, std::nullopt, 1, "hoje"},
      {Janela::semana, std::nullopt, 7, "7 dias"},
      {Janela::mes, std::nullopt, 30, "30 dias"},
      {Janela::personalizado, std::nullopt, 7, "7 dias"},
      {Janela::personalizado, FaixaDeDias{{2026, 3, 1}, {2026, 3, 1}}, 1, "1 dias"},
      // The clock moves forward on 8 March: 11 days less an hour.
      {Janela::personalizado, FaixaDeDias{{2026, 3, 1}, {2026, 3, 12}}, 11, "11 dias"},
      {Janela::personalizado, FaixaDeDias{{2026, 4, 1}, {2026, 4, 12}}, 12, "12 dias"},
      // ...and back on 1 November: an hour more is still 12 whole days.
      {Janela::personalizado, FaixaDeDias{{2026, 10, 25}, {2026, 11, 5}}, 12, "12 dias"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(diasDaJanela(c.janela, c.faixa), c.dias) << c.nome;
    EXPECT_EQ(nomeDaJanela(c.janela, c.faixa), c.nome);
  }
}

TEST_F(ContasDoUso, TheSeriesIsCutToTheWindow) {
  const auto quarenta = serieDe(40);
  const auto cortada = recorte(quarenta, Janela::mes, std::nullopt);
  ASSERT_EQ(cortada.size(), 30u);
  EXPECT_EQ(cortada.front(), quarenta[10]) << "the last 30, in their order";
  EXPECT_EQ(cortada.back(), quarenta.back());
  EXPECT_EQ(recorte(serieDe(5), Janela::mes, std::nullopt).size(), 5u);
  EXPECT_EQ(dias(recorte(serieDe(5), Janela::dia, std::nullopt)), std::vector<std::string>{"2026-01-05"});
  EXPECT_TRUE(recorte({}, Janela::semana, std::nullopt).empty());

  // A custom range keeps the days between its keys, compared as text.
  const FaixaDeDias faixa{{2026, 1, 27}, {2026, 2, 2}};
  EXPECT_EQ(dias(recorte(quarenta, Janela::personalizado, faixa)),
            (std::vector<std::string>{"2026-01-27", "2026-01-28", "2026-02-01", "2026-02-02"}));
  // Without a stored range a custom window takes the last 7.
  EXPECT_EQ(recorte(quarenta, Janela::personalizado, std::nullopt).size(), 7u);
  // A series whose days are not texts keeps none of them in a range.
  EXPECT_TRUE(recorte({json{{"dia", 20260201}}}, Janela::personalizado, faixa).empty());
}

TEST_F(ContasDoUso, ResetTexts) {
  const std::vector<std::pair<json, std::optional<std::string>>> casos = {
      {json{{"s", 0}}, std::nullopt},
      {json::object(), std::nullopt},
      {json{{"s", -5}}, std::nullopt},
      {json{{"s", "3600"}}, std::nullopt},
      {json{{"s", 0.9}}, std::nullopt},
      {json{{"s", 1}}, "em 0min"},
      {json{{"s", 59}}, "em 0min"},
      {json{{"s", 60.7}}, "em 1min"},
      {json{{"s", 3600}}, "em 1h 0min"},
      {json{{"s", 5 * 3600 + 12 * 60 + 59}}, "em 5h 12min"},
      {json{{"s", 86399}}, "em 23h 59min"},
      {json{{"s", 86400}}, "amanhã"},
      {json{{"s", 129599}}, "amanhã"},
      {json{{"s", 129600}}, "em 2 dias"},
      {json{{"s", 3 * 86400}}, "em 3 dias"},
  };
  for (const auto& [mapa, esperado] : casos) EXPECT_EQ(reiniciaEm(mapa, "s"), esperado) << mapa.dump();
}

TEST_F(ContasDoUso, ShortNumbersChooseTheUnitBeforeRounding) {
  const std::vector<std::pair<std::int64_t, std::string>> pt = {
      {0, "0"}, {999, "999"}, {1000, "1,0 mil"}, {1500, "1,5 mil"}, {999999, "1.000,0 mil"},
      {1000000, "1,0 mi"}, {2345678, "2,3 mi"}};
  for (const auto& [n, texto] : pt) EXPECT_EQ(abreviado(n), texto) << n;
  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(abreviado(999999), "1,000.0 k");
  zerezi::Idioma::aplicar("pt");
}

TEST_F(ContasDoUso, NumbersAndListsOfTheMapForgiveOtherKinds) {
  const json m = json::parse(R"({"i": 12, "f": 7.9, "neg": -2.5, "s": "4", "l": [{"a": 1}, 3, "x", {"b": 2}], "o": {}})");
  EXPECT_EQ(n(m, "i"), 12);
  EXPECT_EQ(n(m, "f"), 7);
  EXPECT_EQ(n(m, "neg"), -2);
  EXPECT_EQ(n(m, "s"), 0);
  EXPECT_EQ(n(m, "falta"), 0);
  EXPECT_EQ(lista(m, "l").size(), 2u) << "only the objects";
  EXPECT_TRUE(lista(m, "o").empty());
  EXPECT_TRUE(lista(json::array(), "l").empty());
}

TEST_F(ContasDoUso, MeterColourFollowsTheUnroundedFraction) {
  EXPECT_EQ(corDoMedidor(1500, 2000), "#B45309");
  EXPECT_EQ(corDoMedidor(1499, 2000), "#16A34A");
  EXPECT_EQ(corDoMedidor(2000, 2000), "") << "full: the theme's error colour";
  EXPECT_EQ(corDoMedidor(7, 5), "");
  EXPECT_EQ(corDoMedidor(7, 0), "#2563EB") << "no ceiling";
  EXPECT_EQ(corDoMedidor(0, -3), "#2563EB");
}

TEST_F(ContasDoUso, BrandMarksOfModelNames) {
  struct Caso {
    std::string nome, icone;
    std::uint32_t cor;
    std::string iniciais;
    bool comIcone;
  };
  const std::vector<Caso> casos = {
      {"Claude via OpenAI", "", 0xFFD97757, "CL", false},
      {"4o-mini", "", 0xFF64748B, "OM", false},
      {"123", "", 0xFF64748B, "??", false},
      {"x", "", 0xFF64748B, "X", false},
      {"Gemini 2.5", "", 0xFF8E7CFF, "GE", false},
      {"Tamsel Pro", "", 0xFF2563EB, "VK", true},
      {"Llama 3", "", 0xFF1877F2, "LL", false},
      {"GLM-4", "", 0xFFEA580C, "ZA", false},
      {"Qwen 7B", "local", 0xFF0F766E, "QW", true},
      {"Atendente", "operador", 0xFF2563EB, "AT", true},
      {"Claude", "casa", 0xFFD97757, "CL", true},
      {"Claude", "desconhecido", 0xFFD97757, "CL", false},
  };
  for (const auto& c : casos) {
    const Marca m = marcaDoModelo(c.nome, c.icone);
    EXPECT_EQ(m.cor, c.cor) << c.nome << "/" << c.icone;
    EXPECT_EQ(m.iniciais, c.iniciais) << c.nome;
    EXPECT_EQ(m.icone.has_value(), c.comIcone) << c.nome << "/" << c.icone;
  }
}

} // namespace
