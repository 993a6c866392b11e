// The news views' own labels and captions.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>

#include "novidades/i18n.hpp"
#include "novidades/modelo.hpp"

namespace {

using namespace zerezi;

// Local midnight of a day, in Unix milliseconds.
std::int64_t diaLocal(int ano, int mes, int dia) {
  GDateTime* d = g_date_time_new_local(ano, mes, dia, 0, 0, 0);
  const std::int64_t ms = g_date_time_to_unix(d) * 1000;
  g_date_time_unref(d);
  return ms;
}

TEST(RotulosDasNovidades, CaptionsPerLanguage) {
  Novidade nota;
  nota.versao = "1.4.0";
  nota.publicadoEm = diaLocal(2025, 3, 7);
  Novidade aviso;
  aviso.tipo = "servidor";
  struct Caso {
    const char* lingua;
    const char* daNota;
    const char* doAviso;
  };
  const Caso casos[] = {
      {"pt", "Versão 1.4.0 · 07/03/2025", "Novidade no app"},
      {"en", "Version 1.4.0 · 2025-03-07", "New in the app"},
      {"ja", "バージョン 1.4.0 · 2025/03/07", "アプリの新機能"},
      {"es", "Versão 1.4.0 · 07/03/2025", "Novidade no app"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(rotuloNovidade(nota, c.lingua), c.daNota) << c.lingua;
    EXPECT_EQ(rotuloNovidade(aviso, c.lingua), c.doAviso) << c.lingua;
  }
  aviso.publicadoEm = diaLocal(2025, 12, 31);
  EXPECT_EQ(rotuloNovidade(aviso, "en"), "New in the app · 2025-12-31");
}

TEST(RotulosDasNovidades, LanguageSetsAndTheNewsLanguage) {
  EXPECT_STREQ(rotulosNovidades("en").entendi, "Got it");
  EXPECT_STREQ(rotulosNovidades("ja").proxima, "次へ");
  EXPECT_STREQ(rotulosNovidades("es").pular, "Pular");
  EXPECT_STREQ(rotulosNovidades("pt").verTodas, "Ver todas as novidades");
  const std::pair<const char*, const char*> casos[] = {{"pt", "pt"}, {"EN", "en"}, {"ja", "ja"}, {"es", "en"}, {"", "en"}};
  for (const auto& [codigo, lingua] : casos) EXPECT_EQ(linguaNovidades(codigo), lingua) << codigo;
}

} // namespace
