#include "data/registros/lista_agrupada.hpp"

#include <cstdlib>
#include <ctime>
#include <optional>

#include <gtest/gtest.h>

namespace zerezi {
namespace {

// A zone with daylight saving, written out so no time-zone database is needed.
constexpr const char* kFuso = "CET-1CEST,M3.5.0,M10.5.0/3";

class ListaAgrupada : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) anterior_ = tz;
    setenv("TZ", kFuso, 1);
    tzset();
  }
  void TearDown() override {
    if (anterior_)
      setenv("TZ", anterior_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  static std::int64_t local(int ano, int mes, int dia, int hora = 12, int minuto = 0) {
    std::tm tm{};
    tm.tm_year = ano - 1900;
    tm.tm_mon = mes - 1;
    tm.tm_mday = dia;
    tm.tm_hour = hora;
    tm.tm_min = minuto;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
  }

  static Conversation conversa(const std::string& id, std::string projeto = {}, bool fixada = false,
                               std::int64_t quando = 0) {
    Conversation c(id, "", "p", "m", id, 0, quando);
    c.projeto = std::move(projeto);
    c.pinned = fixada;
    return c;
  }

  // Headers as "chave:quantidade", conversations as their id; "+" marks a collapsed header.
  static std::vector<std::string> resumo(const std::vector<LinhaDaLista>& linhas) {
    std::vector<std::string> r;
    for (const auto& l : linhas) {
      if (auto* h = std::get_if<CabecalhoDeGrupo>(&l))
        r.push_back((h->recolhido ? "+" : "") + h->chave + ":" + std::to_string(h->quantidade));
      else
        r.push_back(std::get<LinhaDeConversa>(l).conversa.id());
    }
    return r;
  }

  using V = std::vector<std::string>;
  std::optional<std::string> anterior_;
};

TEST_F(ListaAgrupada, FlatListIgnoresFoldersAndCollapsedKeys) {
  std::vector<Conversation> cs = {conversa("a", "x", true), conversa("b", "y")};
  auto linhas = agruparConversas(cs, Agrupamento::nenhum, {"x"}, {"x", "z"}, {"fixadas", "p:y"});
  EXPECT_EQ(resumo(linhas), (V{"a", "b"}));
}

TEST_F(ListaAgrupada, ByProjectOrdersFoldersPinnedFirstAndLooseLast) {
  std::vector<Conversation> cs = {
      conversa("solta1"), conversa("b1", "beta"), conversa("fix", "alfa", true), conversa("g1", "gama"),
      conversa("a1", "alfa"), conversa("d1", "delta"), conversa("solta2"),
  };
  auto linhas = agruparConversas(cs, Agrupamento::projeto, {"alfa", "beta"}, {"vazia", "", "alfa"}, {});
  // Folders missing from the order keep the order of their first appearance:
  // "vazia" (from the folder set), then "gama", then "delta".
  EXPECT_EQ(resumo(linhas), (V{"fixadas:1", "fix", "p:alfa:1", "a1", "p:beta:1", "b1", "p:vazia:0", "p:gama:1", "g1",
                               "p:delta:1", "d1", "p::2", "solta1", "solta2"}));
}

TEST_F(ListaAgrupada, CollapsedGroupKeepsHeaderAndCount) {
  std::vector<Conversation> cs = {conversa("a1", "alfa"), conversa("a2", "alfa"), conversa("s")};
  auto linhas = agruparConversas(cs, Agrupamento::projeto, {}, {}, {"p:alfa"});
  EXPECT_EQ(resumo(linhas), (V{"+p:alfa:2", "p::1", "s"}));
}

TEST_F(ListaAgrupada, ByDateKeepsTheOrderOfTheList) {
  const auto agora = local(2026, 6, 20, 10);
  std::vector<Conversation> cs = {
      conversa("hoje", "", false, local(2026, 6, 20, 9)),
      conversa("fix", "", true, local(2020, 1, 1)),
      conversa("ontem", "", false, local(2026, 6, 19, 23, 59)),
      conversa("antiga", "", false, local(2025, 3, 3)),
      conversa("hoje2", "", false, local(2026, 6, 20, 0, 1)),
  };
  auto linhas = agruparConversas(cs, Agrupamento::data, {}, {"pasta"}, {}, agora);
  EXPECT_EQ(resumo(linhas), (V{"hoje:2", "hoje", "hoje2", "fixadas:1", "fix", "ontem:1", "ontem", "m:2025-03:1", "antiga"}));
}

TEST_F(ListaAgrupada, DateKeys) {
  const auto agora = local(2026, 6, 20, 0, 30);
  struct Caso {
    std::int64_t quando;
    const char* chave;
  } casos[] = {
      {local(2026, 6, 20, 0, 0), "hoje"},
      {local(2026, 6, 21, 12), "hoje"}, // the future
      {local(2026, 6, 19, 23, 59), "ontem"},
      {local(2026, 6, 19, 0, 0), "ontem"},
      {local(2026, 6, 18, 23, 59), "semana"},
      {local(2026, 6, 14, 1), "semana"},
      {local(2026, 6, 13, 23), "mes"},
      {local(2026, 6, 1, 0, 0), "mes"},
      {local(2026, 5, 31, 23, 59), "m:2026-05"},
      {local(2019, 3, 15), "m:2019-03"},
      {local(1969, 12, 31, 23, 59), "m:1969-12"},
  };
  for (const auto& c : casos) EXPECT_EQ(chaveDeData(c.quando, agora), c.chave) << c.quando;
}

TEST_F(ListaAgrupada, DaylightSavingDayIsStillOneDay) {
  // 29 March 2026 has 23 hours in this zone.
  EXPECT_EQ(chaveDeData(local(2026, 3, 29, 10), local(2026, 3, 30, 10)), "ontem");
  EXPECT_EQ(chaveDeData(local(2026, 10, 25, 10), local(2026, 10, 26, 0, 10)), "ontem");
}

TEST_F(ListaAgrupada, GroupingNames) {
  EXPECT_EQ(agrupamentoDeTexto("data"), Agrupamento::data);
  EXPECT_EQ(agrupamentoDeTexto("projeto"), Agrupamento::projeto);
  EXPECT_EQ(agrupamentoDeTexto("Data"), Agrupamento::nenhum);
  EXPECT_EQ(agrupamentoDeTexto(""), Agrupamento::nenhum);
  EXPECT_EQ(paraLog(Agrupamento::projeto), "Agrupamento.projeto");
}

} // namespace
} // namespace zerezi
