// When a companion routine's automation runs next, and how often, on a
// fixed clock in a fixed time zone.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "core/automacoes/automacoes.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/rotinas_no_pc.hpp"

namespace {

using zerezi::FrequenciaAutomacao;
using zerezi::RotinaDaDazudir;
using zerezi::RotinasNoPc;

class Agenda : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
  static RotinasNoPc::Instante local(int ano, int mes, int dia, int hora, int minuto) {
    std::tm t{};
    t.tm_year = ano - 1900;
    t.tm_mon = mes - 1;
    t.tm_mday = dia;
    t.tm_hour = hora;
    t.tm_min = minuto;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
  }
  static std::string texto(RotinasNoPc::Instante i) {
    const std::time_t t = std::chrono::system_clock::to_time_t(i);
    std::tm l{};
    localtime_r(&t, &l);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d %a %H:%M:%S", &l);
    return b;
  }
  static RotinaDaDazudir rotina(const char* quando, std::int64_t proxima = 0) {
    RotinaDaDazudir r;
    r.id = "r";
    r.onde = "pc";
    r.quando = nlohmann::ordered_json::parse(quando);
    r.proxima = proxima;
    return r;
  }
};

TEST_F(Agenda, TheNextRunFollowsTheScheduleFromTheClock) {
  // 2027-01-06 is a Wednesday.
  const auto quaseOito = local(2027, 1, 6, 7, 59);
  const auto oito = local(2027, 1, 6, 8, 0);
  struct Caso {
    const char* quando;
    RotinasNoPc::Instante agora;
    std::string esperado;
    std::int64_t proxima = 0;
  };
  const Caso casos[] = {
      {R"({"freq":"diaria","hora":"08:00"})", quaseOito, "2027-01-06 Wed 08:00:00"},
      {R"({"freq":"diaria","hora":"08:00"})", oito, "2027-01-07 Thu 08:00:00"},
      {R"({"freq":"diaria"})", quaseOito, "2027-01-06 Wed 08:00:00"},
      {R"({"freq":"diaria","hora":"21:30"})", quaseOito, "2027-01-06 Wed 21:30:00"},
      {R"({"freq":"diaria","hora":"9h"})", quaseOito, "2027-01-06 Wed 08:00:00"},
      {R"({"freq":"uma_vez","hora":"06:15"})", quaseOito, "2027-01-07 Thu 06:15:00"},
      {R"({"freq":"semanal","hora":"08:00","dia_semana":0})", quaseOito, "2027-01-10 Sun 08:00:00"},
      {R"({"freq":"semanal","hora":"08:00","dia_semana":7})", quaseOito, "2027-01-10 Sun 08:00:00"},
      {R"({"freq":"semanal","hora":"08:00","dia_semana":8})", quaseOito, "2027-01-11 Mon 08:00:00"},
      {R"({"freq":"semanal","hora":"08:00"})", quaseOito, "2027-01-11 Mon 08:00:00"},
      {R"({"freq":"semanal","hora":"08:00","dia_semana":3})", quaseOito, "2027-01-06 Wed 08:00:00"},
      {R"({"freq":"semanal","hora":"08:00","dia_semana":3})", oito, "2027-01-13 Wed 08:00:00"},
      {R"({"freq":"intervalo","minutos":5})", quaseOito, "2027-01-06 Wed 08:14:00"},
      {R"({"freq":"intervalo","minutos":20000})", quaseOito, "2027-01-13 Wed 07:59:00"},
      {R"({"freq":"intervalo"})", quaseOito, "2027-01-06 Wed 09:59:00"},
      {R"({"freq":"horaria","hora":"03:00"})", quaseOito, "2027-01-06 Wed 08:59:00"},
      // The account's own next time wins over the schedule.
      {R"({"freq":"diaria","hora":"08:00"})", quaseOito, "2027-01-15 Fri 00:00:00", 1'799'982'000},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(texto(RotinasNoPc::proxima(rotina(c.quando, c.proxima), c.agora)), c.esperado)
        << c.quando << " at " << texto(c.agora);
  }
}

TEST_F(Agenda, TheFrequencyAndIntervalOfTheAutomationComeFromTheRoutine) {
  struct Caso {
    const char* quando;
    FrequenciaAutomacao frequencia;
    int minutos;
  };
  const Caso casos[] = {
      {R"({"freq":"horaria"})", FrequenciaAutomacao::aCadaHora, 60},
      {R"({"freq":"intervalo","minutos":5})", FrequenciaAutomacao::aCadaHora, 15},
      {R"({"freq":"intervalo","minutos":20000})", FrequenciaAutomacao::aCadaHora, 10080},
      {R"({"freq":"intervalo","minutos":45.9})", FrequenciaAutomacao::aCadaHora, 45},
      {R"({"freq":"intervalo"})", FrequenciaAutomacao::aCadaHora, 120},
      {R"({"freq":"semanal"})", FrequenciaAutomacao::semanalmente, 60},
      {R"({"freq":"uma_vez"})", FrequenciaAutomacao::umaVez, 60},
      {R"({"freq":"diaria"})", FrequenciaAutomacao::diariamente, 60},
      {R"({"freq":"mensal"})", FrequenciaAutomacao::diariamente, 60},
      {R"({})", FrequenciaAutomacao::diariamente, 60},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(RotinasNoPc::frequencia(rotina(c.quando)), c.frequencia) << c.quando;
    EXPECT_EQ(RotinasNoPc::intervalo(rotina(c.quando)), c.minutos) << c.quando;
  }
}

TEST_F(Agenda, OnlyRoutinesOfThisComputerOrOfEveryComputerRunHere) {
  auto& automacoes = zerezi::Automacoes::instance();
  const std::string antes = automacoes.aparelhoId;
  automacoes.aparelhoId = "pc-aqui";
  struct Caso {
    const char* onde;
    const char* aparelho;
    bool aqui;
  };
  for (const Caso& c : {Caso{"pc", "", true}, Caso{"pc", "pc-aqui", true}, Caso{"pc", "pc-outro", false},
                        Caso{"nuvem", "", false}, Caso{"nuvem", "pc-aqui", false}}) {
    RotinaDaDazudir r = rotina("{}");
    r.onde = c.onde;
    r.aparelho = c.aparelho;
    EXPECT_EQ(RotinasNoPc::rodaAqui(r), c.aqui) << c.onde << " " << c.aparelho;
  }
  automacoes.aparelhoId = antes;
}

} // namespace
