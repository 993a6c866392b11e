#include <gtest/gtest.h>
#include <glib.h>

#include <cstdint>
#include <string>

#include "ui/mensagem/resposta_visual.hpp"

using zerezi::chat_page::rotuloDoDia;

namespace {

// Milliseconds of a wall-clock time in `zona`.
std::int64_t em(GTimeZone* zona, int ano, int mes, int dia, int hora, int minuto) {
  GDateTime* d = g_date_time_new(zona, ano, mes, dia, hora, minuto, 0);
  const std::int64_t ms = g_date_time_to_unix(d) * 1000;
  g_date_time_unref(d);
  return ms;
}

struct Fuso {
  explicit Fuso(const char* id) : zona(g_time_zone_new_identifier(id)) {}
  ~Fuso() {
    if (zona) g_time_zone_unref(zona);
  }
  GTimeZone* zona;
};

} // namespace

TEST(DiasDoChat, LabelsFollowTheCalendarDaysOfTheZone) {
  Fuso utc("UTC"), toquio("Asia/Tokyo"), saoPaulo("America/Sao_Paulo"), novaIorque("America/New_York");
  ASSERT_TRUE(utc.zona && toquio.zona && saoPaulo.zona && novaIorque.zona);
  const std::int64_t antes = em(utc.zona, 2026, 3, 5, 23, 59), depois = em(utc.zona, 2026, 3, 6, 0, 1);
  struct Caso {
    const char* onde;
    GTimeZone* zona;
    std::int64_t msg, agora;
    const char* rotulo;
  };
  const Caso casos[] = {
      // Two minutes apart across UTC midnight: yesterday there, the same day east and west of it.
      {"utc", utc.zona, antes, depois, "Ontem"},
      {"tokyo", toquio.zona, antes, depois, "Hoje"},
      {"sao paulo", saoPaulo.zona, antes, depois, "Hoje"},
      // A day of 23 hours (clocks spring forward) is still one day.
      {"dst", novaIorque.zona, em(novaIorque.zona, 2026, 3, 7, 23, 30), em(novaIorque.zona, 2026, 3, 8, 23, 30),
       "Ontem"},
      {"two days", utc.zona, em(utc.zona, 2026, 3, 4, 0, 0), em(utc.zona, 2026, 3, 6, 23, 59), "4 de mar"},
      {"last year", saoPaulo.zona, em(saoPaulo.zona, 2025, 12, 30, 22, 0), em(saoPaulo.zona, 2026, 1, 1, 0, 1),
       "30 de dez de 2025"},
      {"new year", saoPaulo.zona, em(saoPaulo.zona, 2025, 12, 31, 23, 59), em(saoPaulo.zona, 2026, 1, 1, 0, 1),
       "Ontem"},
      {"same minute", toquio.zona, depois, depois, "Hoje"},
      // A clock set back shows the message's date, not a day before today.
      {"future", utc.zona, em(utc.zona, 2026, 3, 7, 9, 0), depois, "7 de mar"},
      {"before 1970", utc.zona, em(utc.zona, 1969, 12, 31, 23, 59), em(utc.zona, 2026, 3, 6, 0, 0),
       "31 de dez de 1969"},
  };
  for (const auto& c : casos) EXPECT_EQ(rotuloDoDia(c.msg, c.agora, c.zona), c.rotulo) << c.onde;
}

TEST(DiasDoChat, WithoutAZoneTheLocalOneCounts) {
  GTimeZone* local = g_time_zone_new_local();
  const std::int64_t agora = g_get_real_time() / 1000;
  EXPECT_EQ(rotuloDoDia(agora, agora), "Hoje");
  EXPECT_EQ(rotuloDoDia(agora - 86400000LL * 40, agora), rotuloDoDia(agora - 86400000LL * 40, agora, local));
  g_time_zone_unref(local);
}
