#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/governanca/historico_permissoes.hpp"

using zerezi::FiltroDoHistorico;
using zerezi::Registro;

namespace {

std::vector<std::string> detalhesDoHistorico(const std::vector<Registro>& rs) {
  std::vector<std::string> r;
  for (const auto& x : rs) r.push_back(x.detalhe);
  return r;
}

std::vector<Registro> historicoNumerado(int n) {
  std::vector<Registro> r;
  for (int i = 0; i < n; ++i) r.push_back({"arquivos", std::to_string(i), "gravado", 0});
  return r;
}

} // namespace

TEST(HistoricoPermissoes, FiltersByCapabilityOutcomeAndSearchInAnyCase) {
  const std::vector<Registro> rs = {
      {"terminal_local", "rm -rf build", "BLOQUEADO", 1},
      {"arquivos", "/tmp/README.md", "gravado", 2},
      {"arquivos", "/tmp/x.txt", "Negado", 3},
      {"navegador", "https://exemplo.com", "liberado sem perguntar", 4},
      {"mcp", "srv.negado_nao", "ação sensível negada", 5},
  };
  struct Caso {
    const char* busca;
    const char* capacidade;
    FiltroDoHistorico filtro;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"", "", FiltroDoHistorico::todos, {"rm -rf build", "/tmp/README.md", "/tmp/x.txt", "https://exemplo.com", "srv.negado_nao"}},
      // Only the two exact words block; "ação sensível negada" is not one of them.
      {"", "", FiltroDoHistorico::bloqueados, {"rm -rf build", "/tmp/x.txt"}},
      {"", "", FiltroDoHistorico::realizados, {"/tmp/README.md", "https://exemplo.com", "srv.negado_nao"}},
      {"", "arquivos", FiltroDoHistorico::realizados, {"/tmp/README.md"}},
      {"  readme  ", "", FiltroDoHistorico::todos, {"/tmp/README.md"}},
      {"EXEMPLO", "", FiltroDoHistorico::todos, {"https://exemplo.com"}},
      // The capability id and the result are searched too.
      {"TERMINAL_", "", FiltroDoHistorico::todos, {"rm -rf build"}},
      {"sem perg", "", FiltroDoHistorico::todos, {"https://exemplo.com"}},
      {"AÇÃO", "", FiltroDoHistorico::todos, {"srv.negado_nao"}},
      {"readme", "navegador", FiltroDoHistorico::todos, {}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(detalhesDoHistorico(zerezi::filtrarHistorico(rs, c.busca, c.capacidade, c.filtro)), c.esperado)
        << "busca '" << c.busca << "' capacidade '" << c.capacidade << "'";
}

TEST(HistoricoPermissoes, PagesOfTwentyClampedToTheLast) {
  struct Caso {
    int total;
    int pagina;
    std::size_t quantos;
    const char* primeiro;
  };
  const Caso casos[] = {
      {45, 0, 20, "0"}, {45, 2, 5, "40"}, {45, 9, 5, "40"}, {45, -3, 20, "0"},
      {20, 1, 20, "0"}, {21, 1, 1, "20"}, {0, 0, 0, nullptr},
  };
  for (const auto& c : casos) {
    const auto pagina = zerezi::paginaDoHistorico(historicoNumerado(c.total), c.pagina);
    ASSERT_EQ(pagina.size(), c.quantos) << c.total << " page " << c.pagina;
    if (c.primeiro) {
      EXPECT_EQ(pagina.front().detalhe, c.primeiro) << c.total << " page " << c.pagina;
    }
  }
}

TEST(HistoricoPermissoes, TimesAreDayMonthHourMinuteInLocalTime) {
  GDateTime* d = g_date_time_new_local(2026, 3, 7, 9, 5, 30);
  const std::int64_t ms = g_date_time_to_unix(d) * 1000 + 999;
  g_date_time_unref(d);
  EXPECT_EQ(zerezi::quandoDoRegistro(ms), "07/03 09:05");
  EXPECT_EQ(zerezi::nomeDaCapacidadeDoRegistro("arquivos"), "Arquivos");
  EXPECT_EQ(zerezi::nomeDaCapacidadeDoRegistro("porta_que_sumiu"), "porta_que_sumiu");
}
