// The companion panel's time texts, read in Portuguese.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dazudirs/registros.hpp"
#include "dazudirs/textos.hpp"
#include "textos/idioma.hpp"

namespace teste_textos_da_dazudir {
namespace {

using zerezi::ativaHa;
using zerezi::haQuanto;
using zerezi::quandoDaRotina;

constexpr std::int64_t kAgora = 1'800'000'000;
constexpr std::int64_t kMin = 60;
constexpr std::int64_t kHora = 3600;
constexpr std::int64_t kDia = 86400;

class TextosDaDazudir : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(TextosDaDazudir, HaQuanto) {
  const struct {
    std::int64_t segundos;
    const char* texto;
  } casos[] = {
      {0, "agora"},
      {-5, "agora"},
      {kAgora - 30, "agora"},
      {kAgora + 10 * kMin, "agora"}, // the future
      {kAgora - kMin, "há 1 min"},
      {kAgora - 59 * kMin - 59, "há 59 min"},
      {kAgora - 61 * kMin, "há 1 h"},
      {kAgora - 23 * kHora - 59 * kMin, "há 23 h"},
      {kAgora - 25 * kHora, "há 1 dias"},
      {kAgora - 3 * kDia, "há 3 dias"},
  };
  for (const auto& c : casos) EXPECT_EQ(haQuanto(c.segundos, kAgora), c.texto) << c.segundos;
}

TEST_F(TextosDaDazudir, AtivaHa) {
  const struct {
    std::int64_t antes;
    const char* texto;
  } casos[] = {
      {10, "Ativa há 1 min"},
      {-10 * kMin, "Ativa há 1 min"}, // the future
      {59 * kMin, "Ativa há 59 min"},
      {60 * kMin, "Ativa há 1 h"},
      {23 * kHora + 59 * kMin, "Ativa há 23 h"},
      {24 * kHora + kMin, "Ativa há 1 dia"},
      {48 * kHora, "Ativa há 2 dias"},
  };
  for (const auto& c : casos) EXPECT_EQ(ativaHa(kAgora - c.antes, kAgora), c.texto) << c.antes;
}

TEST_F(TextosDaDazudir, QuandoDaRotina) {
  const struct {
    const char* quando;
    const char* texto;
  } casos[] = {
      {R"({})", "Todo dia às 08:00"},
      {R"({"freq":"diaria","hora":"21:30"})", "Todo dia às 21:30"},
      {R"({"freq":"mensal","hora":"07:00"})", "Todo dia às 07:00"},
      {R"({"freq":"horaria"})", "Toda hora"},
      {R"({"freq":"intervalo","minutos":90})", "A cada 90 min"},
      {R"({"freq":"intervalo","minutos":120})", "A cada 2 h"},
      {R"({"freq":"intervalo","minutos":1440})", "A cada 24 h"},
      {R"({"freq":"intervalo"})", "A cada 2 h"},
      {R"({"freq":"semanal","dia_semana":0,"hora":"09:00"})", "Toda domingo às 09:00"},
      {R"({"freq":"semanal","dia_semana":7,"hora":"09:00"})", "Toda domingo às 09:00"},
      {R"({"freq":"semanal","dia_semana":-1,"hora":"09:00"})", "Toda sábado às 09:00"},
      {R"({"freq":"semanal"})", "Toda segunda às 08:00"},
      {R"({"freq":"uma_vez","hora":"18:15"})", "Uma vez às 18:15"},
  };
  for (const auto& c : casos) {
    zerezi::RotinaDaDazudir r;
    r.quando = zerezi::ValorJson(nlohmann::ordered_json::parse(c.quando));
    EXPECT_EQ(quandoDaRotina(r), c.texto) << c.quando;
  }
}

TEST_F(TextosDaDazudir, NumerosEntramDepoisDaTraducao) {
  zerezi::Idioma::aplicar("en");
  zerezi::RotinaDaDazudir r;
  r.quando = zerezi::ValorJson(nlohmann::ordered_json::parse(R"({"freq":"semanal","dia_semana":3,"hora":"10:00"})"));
  const std::string semanal = quandoDaRotina(r);
  EXPECT_EQ(semanal.find("{"), std::string::npos) << semanal;
  EXPECT_NE(semanal.find("10:00"), std::string::npos) << semanal;
  EXPECT_EQ(semanal.find("quarta"), std::string::npos) << semanal;
  EXPECT_NE(haQuanto(kAgora - 5 * kMin, kAgora).find("5"), std::string::npos);
  zerezi::Idioma::aplicar("pt");
}

} // namespace
} // namespace teste_textos_da_dazudir
