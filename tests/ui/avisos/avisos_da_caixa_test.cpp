#include "ui/avisos/avisos_da_caixa.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using namespace zerezi;

constexpr std::int64_t kAgora = 1'790'000'000;
constexpr std::int64_t kHora = 3600;
constexpr std::int64_t kDia = 86400;

TEST(AvisosDaCaixa, GrupoPelosDiasInteiros) {
  struct Caso {
    std::int64_t idade;
    const char* grupo;
  } casos[] = {
      {0, "Hoje"},           {23 * kHora, "Hoje"},        {kDia - 1, "Hoje"},     {kDia, "Ontem"},
      {36 * kHora, "Ontem"}, {2 * kDia, "Esta semana"},   {7 * kDia - 1, "Esta semana"},
      {7 * kDia, "Este mês"}, {29 * kDia, "Este mês"},   {30 * kDia, "Mais antigos"},
      {400 * kDia, "Mais antigos"},
      // A clock behind the service's: a notice from the future is today's.
      {-5 * kHora, "Hoje"},
  };
  for (const auto& c : casos) EXPECT_STREQ(avisos::grupo(kAgora - c.idade, kAgora), c.grupo) << c.idade;
}

TEST(AvisosDaCaixa, IdadeRelativaTruncada) {
  struct Caso {
    std::int64_t idade;
    const char* texto;
  } casos[] = {
      {59, "há 0 min"},         {60, "há 1 min"},         {59 * 60 + 59, "há 59 min"}, {kHora, "há 1 h"},
      {24 * kHora - 1, "há 23 h"}, {kDia, "há 1 d"},      {7 * kDia - 1, "há 6 d"},
  };
  for (const auto& c : casos) EXPECT_EQ(avisos::quando(kAgora - c.idade, kAgora), c.texto) << c.idade;
}

TEST(AvisosDaCaixa, UmaSemanaOuMaisMostraODiaEOMesLocais) {
  const std::int64_t quando = kAgora - 8 * kDia;
  GDateTime* d = g_date_time_new_from_unix_local(quando);
  gchar* esperado = g_date_time_format(d, "%d/%m");
  EXPECT_EQ(avisos::quando(quando, kAgora), esperado);
  g_free(esperado);
  g_date_time_unref(d);
}

TEST(AvisosDaCaixa, SoOVerdadeiroContaComoLido) {
  struct Caso {
    json aviso;
    bool lido;
  } casos[] = {
      {json{{"lida", true}}, true},   {json{{"lida", false}}, false}, {json{{"lida", "true"}}, false},
      {json{{"lida", 1}}, false},     {json{{"lida", nullptr}}, false}, {json::object(), false},
      {json::array(), false},
  };
  for (const auto& c : casos) EXPECT_EQ(avisos::lido(c.aviso), c.lido) << c.aviso.dump();
}

TEST(AvisosDaCaixa, CamposEmTextoEHoraSemFracao) {
  const json a = {{"id", 42}, {"titulo", "Oi"}, {"texto", nullptr}, {"criado_em", 1700000000.9}};
  EXPECT_EQ(avisos::textoDe(a, "id"), "42");
  EXPECT_EQ(avisos::textoDe(a, "titulo"), "Oi");
  EXPECT_EQ(avisos::textoDe(a, "texto"), "");
  EXPECT_EQ(avisos::textoDe(a, "tipo"), "");
  EXPECT_EQ(avisos::criadoEm(a), 1700000000);
  EXPECT_EQ(avisos::criadoEm(json{{"criado_em", "ontem"}}), 0);
  EXPECT_EQ(avisos::criadoEm(json{{"criado_em", 12}}), 12);
}

TEST(AvisosDaCaixa, SoAsNaoLidasGuardamAOrdem) {
  const json lista = json::array({json{{"id", 1}, {"lida", true}}, json{{"id", 2}}, json{{"id", 3}, {"lida", true}},
                                  json{{"id", 4}, {"lida", false}}});
  EXPECT_EQ(avisos::visiveis(lista, false), lista);
  EXPECT_EQ(avisos::visiveis(lista, true), json::array({lista[1], lista[3]}));
  EXPECT_TRUE(avisos::temNaoLido(lista));
  EXPECT_FALSE(avisos::temNaoLido(json::array({lista[0], lista[2]})));
  EXPECT_FALSE(avisos::temNaoLido(json::array()));
}

TEST(AvisosDaCaixa, TiposComIconeECor) {
  struct Caso {
    const char* tipo;
    const char* icone;
    std::optional<std::uint32_t> cor;
  } casos[] = {
      {"presente", "starred-symbolic", 0x16A34A},
      {"tamsel", "audio-headset-symbolic", 0x2563EB},
      {"anuncio", "audio-volume-high-symbolic", std::nullopt},
      {"", "audio-volume-high-symbolic", std::nullopt},
      {"Presente", "audio-volume-high-symbolic", std::nullopt},
  };
  for (const auto& c : casos) {
    const auto e = avisos::estiloDoTipo(c.tipo);
    EXPECT_STREQ(e.icone, c.icone) << c.tipo;
    EXPECT_EQ(e.cor, c.cor) << c.tipo;
  }
}

} // namespace
