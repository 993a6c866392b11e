// The settings and usage tabs' rules: short figures, the 30 local days of
// the chart, the bars, the silence shown and the ceiling as typed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/telas/ajustes_da_equipe.hpp"
#include "equipe/telas/uso_da_equipe.hpp"

namespace regras_ajustes_uso_teste {

using nlohmann::json;
namespace uso = zerezi::uso;
namespace ajustes = zerezi::ajustes;

TEST(NumeroCurtoDoUso, CadaFaixaEArredondamento) {
  const std::pair<std::int64_t, const char*> casos[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.0 mil"},
      {1049, "1.0 mil"},
      {1050, "1.1 mil"},
      {9999, "10.0 mil"},
      {10000, "10 mil"},
      {10499, "10 mil"},
      {10500, "11 mil"},
      {999499, "999 mil"},
      {999500, "1000 mil"},
      {1000000, "1.0 mi"},
      {2345678, "2.3 mi"},
      {2950000, "3.0 mi"},
      {-5, "-5"},
      {-123456, "-123456"},
  };
  for (const auto& [n, texto] : casos) EXPECT_EQ(uso::numeroCurto(n), texto) << n;
}

TEST(CamposDoRelatorioDeUso, NumerosTextosEListas) {
  const json e = {{"n", 12.9}, {"neg", -3.7}, {"s", "7"}, {"t", 5}, {"b", true}, {"nulo", nullptr}};
  EXPECT_EQ(uso::inteiroDe(e, "n"), 12);
  EXPECT_EQ(uso::inteiroDe(e, "neg"), -3);
  EXPECT_EQ(uso::inteiroDe(e, "s"), 0);
  EXPECT_EQ(uso::inteiroDe(e, "falta"), 0);
  EXPECT_EQ(uso::textoDe(e, "t"), "5");
  EXPECT_EQ(uso::textoDe(e, "b"), "true");
  EXPECT_EQ(uso::textoDe(e, "nulo"), "");
  EXPECT_EQ(uso::textoDe(e, "s"), "7");
  const json r = {{"por_pessoa", {1, {{"nome", "Ana"}}, "x", {{"nome", "Bia"}}}}, {"por_sala", "nada"}};
  const auto pessoas = uso::listaDe(&r, "por_pessoa");
  ASSERT_EQ(pessoas.size(), 2u);
  EXPECT_EQ(pessoas[1]["nome"], "Bia");
  EXPECT_TRUE(uso::listaDe(&r, "por_sala").empty());
  EXPECT_TRUE(uso::listaDe(nullptr, "por_dia").empty());
}

// The chart reads local days; the tests pin the zone.
class DiasDoGraficoDeUso : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    antes = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "BRT3", 1);
    tzset();
  }
  void TearDown() override {
    if (antes)
      setenv("TZ", antes->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // 2025-03-07 at hh:mm:ss three hours west of UTC.
  static std::time_t em(int h, int m, int s) { return 1741305600 + 3 * 3600 + h * 3600 + m * 60 + s; }
  std::optional<std::string> antes;
};

TEST_F(DiasDoGraficoDeUso, TrintaDiasLocaisDoMaisAntigoAHoje) {
  const std::vector<json> porDia = {
      {{"dia", "2025-03-07"}, {"prompts", 4}},  {{"dia", "2025-02-06"}, {"prompts", 9}},
      {{"dia", "2025-02-05"}, {"prompts", 50}}, {{"dia", "2025-03-01"}, {"prompts", 1}},
      {{"dia", "2025-03-01"}, {"prompts", 6}},  {{"dia", "2025-3-02"}, {"prompts", 70}},
  };
  for (std::time_t agora : {em(0, 0, 30), em(23, 59, 59)}) {
    const auto g = uso::graficoDosDias(porDia, agora);
    ASSERT_EQ(g.dias.size(), 30u);
    EXPECT_EQ(g.dias.front().chave, "2025-02-06");
    EXPECT_EQ(g.dias.front().rotulo, "06/02");
    EXPECT_EQ(g.dias[15].rotulo, "21/02");
    EXPECT_EQ(g.dias.back().chave, "2025-03-07");
    EXPECT_EQ(g.dias.back().pedidos, 4);
    EXPECT_EQ(g.dias.front().pedidos, 9);
    // A later entry replaces an earlier one; a one-digit month matches no day.
    EXPECT_EQ(g.dias[23].chave, "2025-03-01");
    EXPECT_EQ(g.dias[23].pedidos, 6);
    EXPECT_EQ(g.dias[24].pedidos, 0);
    // The day before the first one is outside, so it is not the maximum.
    EXPECT_EQ(g.maximo, 9);
    EXPECT_FALSE(g.vazio);
  }
  // One second later the days move on.
  EXPECT_EQ(uso::graficoDosDias(porDia, em(23, 59, 59) + 1).dias.back().chave, "2025-03-08");
}

TEST_F(DiasDoGraficoDeUso, DiasAntigosOuZeradosEAlturas) {
  const auto antigos = uso::graficoDosDias({{{"dia", "2024-12-01"}, {"prompts", 30}}}, em(12, 0, 0));
  EXPECT_FALSE(antigos.vazio);
  EXPECT_EQ(antigos.maximo, 0);
  for (const auto& d : antigos.dias) EXPECT_EQ(uso::alturaDaBarra(d.pedidos, antigos.maximo), 2);

  EXPECT_TRUE(uso::graficoDosDias({}, em(12, 0, 0)).vazio);
  EXPECT_TRUE(
      uso::graficoDosDias({{{"dia", "2025-03-07"}, {"prompts", 0}}, {{"dia", "2025-03-06"}}}, em(12, 0, 0)).vazio);

  struct Altura {
    std::int64_t pedidos, maximo;
    int altura;
  };
  for (const Altura& c : {Altura{0, 10, 2}, Altura{1, 1000, 2}, Altura{5, 10, 52}, Altura{10, 10, 104},
                          Altura{20, 10, 104}, Altura{3, 0, 2}})
    EXPECT_EQ(uso::alturaDaBarra(c.pedidos, c.maximo), c.altura) << c.pedidos << "/" << c.maximo;
}

TEST(BarraHorizontalDoUso, PreenchimentoSemDivisaoPorZero) {
  struct Caso {
    std::int64_t valor, maximo;
    double largura, cheio;
  };
  for (const Caso& c :
       {Caso{0, 100, 200, 0}, Caso{1, 1000000, 200, 4}, Caso{50, 100, 200, 100}, Caso{100, 100, 200, 200},
        Caso{150, 100, 200, 200}, Caso{0, 0, 200, 0}, Caso{5, 0, 200, 4}, Caso{1, 1, 3, 3}, Caso{-2, 10, 200, 0}})
    EXPECT_DOUBLE_EQ(uso::larguraDoPreenchimento(c.valor, c.maximo, c.largura), c.cheio)
        << c.valor << "/" << c.maximo << " em " << c.largura;
}

TEST(SilencioDaEquipe, EscolhaAtualDoDetalhe) {
  const std::int64_t agora = 1741305600;
  struct Caso {
    json detalhe;
    int horas;
  };
  const Caso casos[] = {
      {json::object(), 0},
      {{{"silenciada", false}, {"silenciada_ate", -1}}, 0},
      {{{"silenciada", true}, {"silenciada_ate", -1}}, -1},
      {{{"silenciada", true}, {"silenciada_ate", agora + 9 * 3600}}, 168},
      {{{"silenciada", true}, {"silenciada_ate", agora + 7 * 3600}}, 8},
      {{{"silenciada", true}, {"silenciada_ate", agora + 8 * 3600}}, 8},
      {{{"silenciada", true}}, 8},
      {{{"silenciada", "sim"}, {"silenciada_ate", -1}}, 0},
  };
  for (const Caso& c : casos) EXPECT_EQ(ajustes::silencioAtual(c.detalhe, agora), c.horas) << c.detalhe.dump();
}

TEST(PermissaoDaEquipe, AusenteOuDesconhecidaLeComoSoAdmins) {
  const json d = {{"permissoes", {{"cria_canal", "todos"}, {"cria_grupo", "ninguem"}, {"compartilha", 1}}}};
  EXPECT_EQ(ajustes::valorDaPermissao(d, "cria_canal"), "todos");
  EXPECT_EQ(ajustes::valorDaPermissao(d, "cria_grupo"), "admins");
  EXPECT_EQ(ajustes::valorDaPermissao(d, "compartilha"), "admins");
  EXPECT_EQ(ajustes::valorDaPermissao(d, "outra"), "admins");
  EXPECT_EQ(ajustes::valorDaPermissao(json::object(), "cria_canal"), "admins");
}

// Whatever is not a whole number ≥ 0 is refused, never read as 0: a 0 sent
// would lift the team's ceiling.
TEST(TetoDaEquipe, SoNumeroInteiroSemSinalNemSeparador) {
  const std::pair<const char*, std::optional<std::int64_t>> casos[] = {
      {"0", 0},
      {"50000", 50000},
      {"  120000 \n", 120000},
      {"007", 7},
      {"1.000", std::nullopt},
      {"1,000", std::nullopt},
      {"1 000", std::nullopt},
      {"10k", std::nullopt},
      {"mil", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [texto, valor] : casos) EXPECT_EQ(ajustes::lerTeto(texto), valor) << "[" << texto << "]";
}

} // namespace regras_ajustes_uso_teste
